#pragma once
// Which of the engine's context-menu entries the program shows, and in what
// words: the engine offers its own, in the system's language and with extras
// the office has no use for (input methods, emoji, control characters,
// navigation, the inspector).

#include <span>
#include <string_view>
#include <vector>

namespace quelvar::app {

// The engine's entries as the program tells them apart; every entry it does
// not keep is Other.
enum class MenuEntry { Cut, Copy, Paste, Delete, SelectAll, Separator, Other };

struct MenuItem {
    MenuEntry entry;             // Separator, or one of the kept actions
    std::string_view label;      // Spanish, with its mnemonic; empty for a separator
};

// The menu to show for the entries the engine offered, in its order: the
// edit actions it offered, each once, under Spanish labels; a separator only
// between kept entries where the engine had one. Empty: show no menu.
std::vector<MenuItem> office_context_menu(std::span<const MenuEntry> offered);

}  // namespace quelvar::app
