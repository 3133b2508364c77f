#include "app/context_menu.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quelvar::app {
namespace {

using E = MenuEntry;

// The menu as one line: labels in order, "|" for a separator.
std::string shown(const std::vector<E>& offered) {
    std::string line;
    for (const MenuItem& item : office_context_menu(offered)) {
        if (!line.empty()) line += ' ';
        line += item.entry == E::Separator ? std::string("|") : std::string(item.label);
    }
    return line;
}

TEST(ContextMenu, KeepsTheEditActionsInSpanishAndDropsTheEnginesExtras) {
    struct Case {
        const char* where;
        std::vector<E> offered;
        std::string menu;
    };
    const std::vector<Case> cases = {
        // A text field: edit actions, then input methods, emoji and control
        // characters (Other), each group set apart.
        {"text field",
         {E::Cut, E::Copy, E::Paste, E::Delete, E::Separator, E::SelectAll, E::Separator, E::Other, E::Other, E::Other},
         "Cor_tar _Copiar _Pegar _Eliminar | _Seleccionar todo"},
        // Text selected on the page, with the inspector's entry.
        {"selected text", {E::Copy, E::Separator, E::Other}, "_Copiar"},
        // The page's background: back, forward, stop, reload.
        {"background", {E::Other, E::Other, E::Other, E::Other}, ""},
        // A link: open, open in a new window, download, copy its address.
        {"link", {E::Other, E::Other, E::Other, E::Other, E::Separator, E::Other}, ""},
        {"selected link text", {E::Other, E::Other, E::Separator, E::Copy}, "_Copiar"},
        {"nothing offered", {}, ""},
        // Separators never lead, trail or double up.
        {"separators only", {E::Separator, E::Separator}, ""},
        {"separators around", {E::Separator, E::Paste, E::Separator, E::Separator, E::SelectAll, E::Separator}, "_Pegar | _Seleccionar todo"},
        // An entry offered twice shows once.
        {"repeated", {E::Copy, E::Separator, E::Copy, E::Paste}, "_Copiar | _Pegar"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shown(c.offered), c.menu) << c.where;
        // The line cannot tell an empty menu from one of entries without a
        // label, and the window shows no menu at all only for the first.
        EXPECT_EQ(office_context_menu(c.offered).empty(), c.menu.empty()) << c.where;
    }
}

TEST(ContextMenu, EachKeptItemCarriesItsOwnAction) {
    const std::vector<E> offered = {E::SelectAll, E::Delete, E::Paste, E::Copy, E::Cut};
    std::vector<E> actions;
    for (const MenuItem& item : office_context_menu(offered)) actions.push_back(item.entry);
    EXPECT_EQ(actions, offered);
}

}  // namespace
}  // namespace quelvar::app
