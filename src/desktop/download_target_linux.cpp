/*
 * Stages a download in a private folder and moves it into place when it is complete. A caller
 * obtains a target from beside, writes to the staging path and calls commit; the destructor cleans
 * up if that never happens. An empty folder_ marks a finished target, which makes discard harmless
 * to repeat and commit refuse a second run.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <utility>

#include "backend/text.hpp"
#include "desktop/download_target.hpp"

namespace quelvar::desktop {
namespace {


}  // namespace

Result<DownloadTarget> DownloadTarget::beside(const std::string& chosen_path) {
    const std::filesystem::path chosen(chosen_path);
    // A path such as /tmp/datos/ ends without a file name and is refused, since there would be
    // nothing to rename onto.
    if (!chosen.has_filename()) return fail("la ruta elegida no nombra un archivo");
    std::filesystem::path parent = chosen.parent_path();
    if (parent.empty()) parent = ".";
    // mkdtemp makes the folder 0700, whatever the file-creation mask.
    std::string folder = (parent / ".quelvar-descarga-XXXXXX").string();
    // mkdtemp replaces the six X in place, so folder holds the real name from here on.
    if (!::mkdtemp(folder.data())) return fail(os_error(errno));
    std::string staging = (std::filesystem::path(folder) / chosen.filename()).string();
    return DownloadTarget(chosen_path, std::move(folder), std::move(staging));
}

// The source's folder_ is emptied explicitly; otherwise its destructor could delete the folder the
// new object still uses.
DownloadTarget::DownloadTarget(DownloadTarget&& other) noexcept
    : chosen_path_(std::move(other.chosen_path_)),
      folder_(std::exchange(other.folder_, std::string())),
      staging_path_(std::move(other.staging_path_)) {}

DownloadTarget::~DownloadTarget() { discard(); }

Result<Unit> DownloadTarget::commit() {
    if (folder_.empty()) return fail("la descarga ya terminó");
    Result<Unit> outcome = Unit{};
    // Permissions are narrowed before the rename, and a failed chmod skips it, so the chosen name
    // never shows a file with wider access. Staging beside the target keeps both paths in one
    // directory tree, as rename cannot cross file systems.
    if (::chmod(staging_path_.c_str(), S_IRUSR | S_IWUSR) != 0 ||
        ::rename(staging_path_.c_str(), chosen_path_.c_str()) != 0) {
        // errno is read before discard, whose own system calls could overwrite it.
        outcome = fail(os_error(errno));
    }
    discard();
    return outcome;
}

void DownloadTarget::discard() {
    if (folder_.empty()) return;
    // Whatever the web engine left in the folder (a partial or intermediate file).
    std::error_code ignored;
    // The error_code form reports failures without throwing a filesystem error, which matters
    // because the destructor calls this and an exception leaving it would end the program.
    std::filesystem::remove_all(folder_, ignored);
    folder_.clear();
}

}  // namespace quelvar::desktop
