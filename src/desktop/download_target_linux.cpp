#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <utility>
#include <vector>

#include "desktop/download_target.hpp"

namespace quelvar::desktop {
namespace {

std::string os_error(int code) { return std::string(std::strerror(code)) + " (os error " + std::to_string(code) + ")"; }

}  // namespace

Result<DownloadTarget> DownloadTarget::beside(const std::string& chosen_path) {
    const std::filesystem::path chosen(chosen_path);
    if (!chosen.has_filename()) return fail("la ruta elegida no nombra un archivo");
    std::filesystem::path parent = chosen.parent_path();
    if (parent.empty()) parent = ".";
    // mkdtemp makes the folder 0700, whatever the file-creation mask.
    std::string folder = (parent / ".quelvar-descarga-XXXXXX").string();
    std::vector<char> name(folder.begin(), folder.end());
    name.push_back('\0');
    if (!::mkdtemp(name.data())) return fail(os_error(errno));
    folder.assign(name.data());
    std::string staging = (std::filesystem::path(folder) / chosen.filename()).string();
    return DownloadTarget(chosen_path, std::move(folder), std::move(staging));
}

DownloadTarget::DownloadTarget(DownloadTarget&& other) noexcept
    : chosen_path_(std::move(other.chosen_path_)),
      folder_(std::exchange(other.folder_, std::string())),
      staging_path_(std::move(other.staging_path_)) {}

DownloadTarget::~DownloadTarget() { discard(); }

Result<Unit> DownloadTarget::commit() {
    if (folder_.empty()) return fail("la descarga ya terminó");
    Result<Unit> outcome = Unit{};
    if (::chmod(staging_path_.c_str(), S_IRUSR | S_IWUSR) != 0 ||
        ::rename(staging_path_.c_str(), chosen_path_.c_str()) != 0) {
        outcome = fail(os_error(errno));
    }
    discard();
    return outcome;
}

void DownloadTarget::discard() {
    if (folder_.empty()) return;
    // Whatever the web engine left in the folder (a partial or intermediate file).
    if (DIR* dir = ::opendir(folder_.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name == "." || name == "..") continue;
            ::unlink((folder_ + "/" + name).c_str());
        }
        ::closedir(dir);
    }
    ::rmdir(folder_.c_str());
    folder_.clear();
}

}  // namespace quelvar::desktop
