/*
 * Replaces the contents of the web view's context menu just before it is shown. The signal handler
 * translates the engine's items into MenuEntry values, lets office_context_menu choose and label
 * them, then refills the same menu with new stock items. Whether each action was enabled is
 * carried across that rebuild by entry.
 */
#include <vector>

#include "app/context_menu.hpp"
#include "app/webview_gtk.hpp"

namespace quelvar::app {
namespace {

MenuEntry entry_of(WebKitContextMenuItem* item) {
    if (webkit_context_menu_item_is_separator(item)) return MenuEntry::Separator;
    switch (webkit_context_menu_item_get_stock_action(item)) {
        case WEBKIT_CONTEXT_MENU_ACTION_CUT: return MenuEntry::Cut;
        case WEBKIT_CONTEXT_MENU_ACTION_COPY: return MenuEntry::Copy;
        case WEBKIT_CONTEXT_MENU_ACTION_PASTE: return MenuEntry::Paste;
        case WEBKIT_CONTEXT_MENU_ACTION_DELETE: return MenuEntry::Delete;
        case WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL: return MenuEntry::SelectAll;
        default: return MenuEntry::Other;
    }
}

WebKitContextMenuAction action_of(MenuEntry entry) {
    switch (entry) {
        case MenuEntry::Cut: return WEBKIT_CONTEXT_MENU_ACTION_CUT;
        case MenuEntry::Copy: return WEBKIT_CONTEXT_MENU_ACTION_COPY;
        case MenuEntry::Paste: return WEBKIT_CONTEXT_MENU_ACTION_PASTE;
        case MenuEntry::Delete: return WEBKIT_CONTEXT_MENU_ACTION_DELETE;
        case MenuEntry::SelectAll: return WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL;
        case MenuEntry::Separator:
        case MenuEntry::Other: break;
    }
    return WEBKIT_CONTEXT_MENU_ACTION_NO_ACTION;
}

bool enabled(WebKitContextMenuItem* item) {
    GAction* action = webkit_context_menu_item_get_gaction(item);
    // An item without an action has no state to ask for and counts as enabled.
    return action == nullptr || g_action_get_enabled(action);
}

// The engine's menu in the system's language carries entries the office
// has no use for: it is rebuilt from the engine's own edit actions, each
// greyed out as the engine had it (nothing to cut without a selection).
gboolean on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*, gpointer) {
    std::vector<MenuEntry> offered;
    // Indexed by the enumerator's value: Cut is 0 and SelectAll 4. Other is 6, past the end, so
    // the check below must exclude it; a new action in MenuEntry needs this size looked at again.
    std::vector<bool> offered_enabled(6, false);
    for (GList* node = webkit_context_menu_get_items(menu); node != nullptr; node = node->next) {
        auto* item = WEBKIT_CONTEXT_MENU_ITEM(node->data);
        const MenuEntry entry = entry_of(item);
        offered.push_back(entry);
        if (entry != MenuEntry::Separator && entry != MenuEntry::Other && enabled(item)) {
            offered_enabled[static_cast<std::size_t>(entry)] = true;
        }
    }
    const std::vector<MenuItem> kept = office_context_menu(offered);
    // TRUE tells WebKit not to show a menu; FALSE at the end lets the refilled one appear.
    if (kept.empty()) return TRUE;  // nothing worth a menu here
    // The old items go only now, after their entries and enabled states have been read.
    webkit_context_menu_remove_all(menu);
    for (const MenuItem& kept_item : kept) {
        if (kept_item.entry == MenuEntry::Separator) {
            webkit_context_menu_append(menu, webkit_context_menu_item_new_separator());
            continue;
        }
        // c_str() supplies the terminating null that a string_view does not promise.
        const std::string label(kept_item.label);
        WebKitContextMenuItem* item = webkit_context_menu_item_new_from_stock_action_with_label(action_of(kept_item.entry), label.c_str());
        GAction* action = webkit_context_menu_item_get_gaction(item);
        if (G_IS_SIMPLE_ACTION(action)) {
            g_simple_action_set_enabled(G_SIMPLE_ACTION(action), offered_enabled[static_cast<std::size_t>(kept_item.entry)]);
        }
        // The new item's reference is floating and the menu takes it over, so nothing is released
        // here.
        webkit_context_menu_append(menu, item);
    }
    return FALSE;
}

}  // namespace

void install_context_menu(WebKitWebView* view) {
    g_signal_connect(view, "context-menu", G_CALLBACK(on_context_menu), nullptr);
}

}  // namespace quelvar::app
