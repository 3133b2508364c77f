/*
 * Holds the three replies of the scan calls: a run's outcome, the answer to a stop and the
 * progress seen by polling. A run's outcome and a status share the same counters, so the page can
 * show progress and final figures alike. The status also tells what is being worked on and whether
 * a stop was asked for, and it reads a group of extra members more leniently than the rest.
 */
#pragma once
// Scan runs of the working folder: the outcome of a run, the answer to a stop
// and the scan's progress, each as the backend reports it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backend/json/json.hpp"

namespace quelvar::settings {

// The final figures of one run. They reach the page inside a ScanResponse, never as a reply of
// their own in these commands.
struct ScanResult {
    std::string scannedAt;
    // The counters down to errors are independent values as reported. No total is derived or
    // checked here, so do not work out one from the others without knowing the backend's rules.
    std::uint32_t clientsTotal{};
    std::uint32_t clientsScanned{};
    std::uint32_t clientsMatched{};
    std::uint32_t filesSeen{};
    std::uint32_t filesReused{};
    std::uint32_t filesProcessed{};
    std::uint32_t filesLinked{};
    std::uint32_t filesInvalid{};
    std::uint32_t filesDuplicate{};
    std::uint32_t filesMissing{};
    std::uint32_t errors{};
    // A cancelled run can still bring a result, so look at this before treating the figures as
    // those of a full scan.
    bool cancelled{};
    // Can be long, which is why the run request sets the reply limit used for lists.
    std::vector<std::string> warnings;

    static constexpr std::string_view json_name = "ScanResult";
    static auto json_fields() {
        using R = ScanResult;
        using json::field;
        return json::fields(field("scannedAt", &R::scannedAt), field("clientsTotal", &R::clientsTotal),
                            field("clientsScanned", &R::clientsScanned), field("clientsMatched", &R::clientsMatched),
                            field("filesSeen", &R::filesSeen), field("filesReused", &R::filesReused),
                            field("filesProcessed", &R::filesProcessed), field("filesLinked", &R::filesLinked),
                            field("filesInvalid", &R::filesInvalid), field("filesDuplicate", &R::filesDuplicate),
                            field("filesMissing", &R::filesMissing), field("errors", &R::errors),
                            field("cancelled", &R::cancelled), field("warnings", &R::warnings));
    }
};

// `result` is none when the backend answered while the run goes on.
struct ScanResponse {
    std::uint16_t protocolVersion{};
    std::string dataStatus;
    // Test it before reading any figure: a successful call does not imply a finished run. While it
    // is none, progress comes from ScanStatus.
    std::optional<ScanResult> result;

    static constexpr std::string_view json_name = "ScanResponse";
    static auto json_fields() {
        using R = ScanResponse;
        using json::field;
        return json::fields(field("protocolVersion", &R::protocolVersion), field("dataStatus", &R::dataStatus),
                            field("result", &R::result));
    }
};

// Confirms what the backend made of the stop request; it has no counters and no flag for the run's
// end.
struct ScanControlResponse {
    std::uint16_t protocolVersion{};
    std::string dataStatus;
    std::string message;

    static constexpr std::string_view json_name = "ScanControlResponse";
    static auto json_fields() {
        using R = ScanControlResponse;
        using json::field;
        return json::fields(field("protocolVersion", &R::protocolVersion), field("dataStatus", &R::dataStatus),
                            field("message", &R::message));
    }
};

// A snapshot for polling. The counters repeat those of ScanResult under the same keys, so a
// counter added to one usually belongs in the other, both as a member and in json_fields().
struct ScanStatus {
    std::string state;
    std::string scanScope;
    // None when no single client is named, which keeps that case apart from an id of 0.
    std::optional<std::uint64_t> scanClientId;
    std::optional<std::string> workingPath;
    std::optional<std::string> startedAt;
    // Separate from startedAt, so a status can have a start and no end.
    std::optional<std::string> finishedAt;
    std::uint32_t clientsTotal{};
    std::uint32_t clientsScanned{};
    std::uint32_t clientsMatched{};
    std::optional<std::string> currentClient;
    std::uint32_t filesSeen{};
    std::uint32_t filesReused{};
    std::uint32_t filesProcessed{};
    std::uint32_t filesLinked{};
    std::uint32_t filesInvalid{};
    std::uint32_t filesDuplicate{};
    std::uint32_t filesMissing{};
    std::uint32_t errors{};
    bool cancelled{};
    // Distinct from cancelled: a stop can be requested while the run is still winding down, with
    // this true and cancelled false.
    bool cancelRequested{};
    std::optional<std::string> message;
    // Progress details the page uses to name the file in work and to notice
    // that a run ended; added beyond the status's own members, so read
    // leniently (a revision or page count may come as a text of digits, the
    // elapsed time with a fraction).
    std::optional<std::uint64_t> scanRevision;
    std::optional<std::string> currentFile;
    std::optional<std::string> currentFileMethod;
    // Optional independently of totalPages, so page 3 may be known without a total of 12. Check
    // both before showing a fraction.
    std::optional<std::uint32_t> currentPage;
    std::optional<std::uint32_t> totalPages;
    // A double so that a fraction of a second survives, as in 2.5.
    std::optional<double> currentFileElapsedSeconds;
    std::optional<std::string> phase;

    static constexpr std::string_view json_name = "ScanStatus";
    static auto json_fields() {
        using R = ScanStatus;
        using json::field;
        // Only scanScope has a default among the status's own members, so a reply without it gives
        // an empty text. The members from scanRevision on are marked added(); a new progress
        // detail should join them, or it would be read by the stricter rules.
        return json::fields(field("state", &R::state), field("scanScope", &R::scanScope).or_default(std::string()),
                            field("scanClientId", &R::scanClientId), field("workingPath", &R::workingPath),
                            field("startedAt", &R::startedAt), field("finishedAt", &R::finishedAt),
                            field("clientsTotal", &R::clientsTotal), field("clientsScanned", &R::clientsScanned),
                            field("clientsMatched", &R::clientsMatched), field("currentClient", &R::currentClient),
                            field("filesSeen", &R::filesSeen), field("filesReused", &R::filesReused),
                            field("filesProcessed", &R::filesProcessed), field("filesLinked", &R::filesLinked),
                            field("filesInvalid", &R::filesInvalid), field("filesDuplicate", &R::filesDuplicate),
                            field("filesMissing", &R::filesMissing), field("errors", &R::errors),
                            field("cancelled", &R::cancelled), field("cancelRequested", &R::cancelRequested),
                            field("message", &R::message),
                            field("scanRevision", &R::scanRevision).added(),
                            field("currentFile", &R::currentFile).added(),
                            field("currentFileMethod", &R::currentFileMethod).added(),
                            field("currentPage", &R::currentPage).added(),
                            field("totalPages", &R::totalPages).added(),
                            field("currentFileElapsedSeconds", &R::currentFileElapsedSeconds).added(),
                            field("phase", &R::phase).added());
    }
};

}  // namespace quelvar::settings
