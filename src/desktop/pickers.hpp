#pragma once
// Folder pickers behind one replaceable function, so the command layer stays
// free of toolkit code: the desktop program installs a dialog-based picker at
// start, while the command-line runner and the tests keep the default, which
// answers "no folder" at once.

#include <functional>
#include <optional>
#include <string>

namespace quelvar::desktop {

// Receives the chosen folder's path, or nullopt when nothing was chosen.
// Called exactly once per request, on the thread that runs the picker.
using FolderAnswer = std::function<void(std::optional<std::string>)>;
using FolderPicker = std::function<void(const std::string& title, FolderAnswer done)>;

// Replaces the picker used by pick_folder; an empty function restores the default.
void set_folder_picker(FolderPicker picker);

// Asks the user for a folder under the given dialog title.
void pick_folder(const std::string& title, FolderAnswer done);

}  // namespace quelvar::desktop
