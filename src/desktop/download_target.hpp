#pragma once
// Where a download the page starts is written. Files the page saves hold
// credentials (the migration export carries CIEC and FIEL), so they are
// written owner-only: first into a folder of their own beside the chosen
// name, which only the owner can enter, then made owner-only (0600) and
// moved onto the chosen name in one step once whole. At no moment can another
// user open the file, whatever the process's file-creation mask.
#include <string>

#include "backend/result.hpp"

namespace quelvar::desktop {

class DownloadTarget {
public:
    // Makes the private folder in the chosen file's folder.
    static Result<DownloadTarget> beside(const std::string& chosen_path);

    DownloadTarget(DownloadTarget&& other) noexcept;
    DownloadTarget& operator=(DownloadTarget&&) = delete;
    DownloadTarget(const DownloadTarget&) = delete;
    DownloadTarget& operator=(const DownloadTarget&) = delete;
    ~DownloadTarget();  // discards what was not committed

    // The path to write the download to.
    const std::string& staging_path() const { return staging_path_; }

    // The whole file, owner-only, onto the chosen name (replacing a file the
    // user agreed to replace); the private folder goes.
    Result<Unit> commit();

    // Whatever was written, and the private folder, go.
    void discard();

private:
    DownloadTarget(std::string chosen, std::string folder, std::string staging)
        : chosen_path_(std::move(chosen)), folder_(std::move(folder)), staging_path_(std::move(staging)) {}

    std::string chosen_path_;
    std::string folder_;        // empty once committed or discarded
    std::string staging_path_;
};

}  // namespace quelvar::desktop
