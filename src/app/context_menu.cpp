/*
 * Filters the engine's offered entries in one pass, holding each separator back until another kept
 * entry follows it.
 */
#include "app/context_menu.hpp"

#include <algorithm>

namespace quelvar::app {
namespace {

std::string_view label_of(MenuEntry entry) {
    // The underscore marks the mnemonic; Cortar uses its t because Copiar has the C.
    switch (entry) {
        case MenuEntry::Cut: return "Cor_tar";
        case MenuEntry::Copy: return "_Copiar";
        case MenuEntry::Paste: return "_Pegar";
        case MenuEntry::Delete: return "_Eliminar";
        case MenuEntry::SelectAll: return "_Seleccionar todo";
        case MenuEntry::Separator:
        case MenuEntry::Other: break;
    }
    return {};
}

}  // namespace

std::vector<MenuItem> office_context_menu(std::span<const MenuEntry> offered) {
    std::vector<MenuItem> menu;
    bool gap = false;  // the engine set a group apart since the last kept entry
    for (const MenuEntry entry : offered) {
        if (entry == MenuEntry::Separator) {
            // Separator, Cut, Separator, Other, Separator, Copy, Separator gives Cut, Separator,
            // Copy: leading and trailing ones vanish, and runs merge into one.
            gap = !menu.empty();
            continue;
        }
        if (entry == MenuEntry::Other) continue;
        const bool shown = std::any_of(menu.begin(), menu.end(), [&](const MenuItem& item) { return item.entry == entry; });
        if (shown) continue;
        if (gap) menu.push_back({MenuEntry::Separator, {}});
        gap = false;
        menu.push_back({entry, label_of(entry)});
    }
    return menu;
}

}  // namespace quelvar::app
