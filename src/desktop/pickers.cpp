/*
 * Keeps one process-wide picker behind a mutex and forwards folder requests to it, answering with
 * no folder when none is installed.
 */
#include "desktop/pickers.hpp"

#include <mutex>
#include <utility>

namespace quelvar::desktop {
namespace {

std::mutex picker_mutex;
FolderPicker installed_picker;

}  // namespace

void set_folder_picker(FolderPicker picker) {
    std::lock_guard lock(picker_mutex);
    installed_picker = std::move(picker);
}

void pick_folder(const std::string& title, FolderAnswer done) {
    FolderPicker picker;
    {
        // Copied under the lock and called outside it, so a picker may itself call
        // set_folder_picker without deadlocking.
        std::lock_guard lock(picker_mutex);
        picker = installed_picker;
    }
    if (!picker) {
        done(std::nullopt);  // no dialog available in this process
        return;
    }
    picker(title, std::move(done));
}

}  // namespace quelvar::desktop
