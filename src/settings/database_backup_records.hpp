/*
 * Maps three plain structs to and from JSON for the backup calls. Each struct lists its members in
 * json_fields(), pairing a JSON name with a member pointer, and the json layer works from that
 * list, so a member missing there would not travel. A run's result nests the whole configuration,
 * so one reply brings both the message and the state of the last backups.
 */
#pragma once
// The backend's database backup: its configuration with the state of the last
// backups, the configuration the page saves, and the outcome of a backup made
// on demand. The daily backup is on unless the source says otherwise.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backend/json/json.hpp"

namespace quelvar::settings {

struct DatabaseBackupConfiguration {
    std::string primaryFolder;
    std::string dailyTime;
    std::uint16_t retentionDays{};
    // The default stands twice: here for an object built in code, and in json_fields() for JSON
    // without the key. Change both together or the two ways would disagree.
    bool automatedEnabled = true;
    // Optional, like the members down to primaryWarning, so that nothing reported stays distinct
    // from a time of 0 or an empty text. Test each before use.
    std::optional<std::int64_t> lastAttemptAt;
    std::optional<std::string> lastResult;
    std::optional<std::string> lastError;
    std::optional<std::int64_t> lastSuccessAt;
    std::optional<std::string> lastSuccessPath;
    std::optional<std::string> primaryWarning;
    std::vector<std::string> warnings;

    static constexpr std::string_view json_name = "DatabaseBackupConfiguration";
    static auto json_fields() {
        using R = DatabaseBackupConfiguration;
        using json::field;
        return json::fields(field("primaryFolder", &R::primaryFolder), field("dailyTime", &R::dailyTime),
                            field("retentionDays", &R::retentionDays),
                            field("automatedEnabled", &R::automatedEnabled).or_default(true),
                            field("lastAttemptAt", &R::lastAttemptAt), field("lastResult", &R::lastResult),
                            field("lastError", &R::lastError), field("lastSuccessAt", &R::lastSuccessAt),
                            field("lastSuccessPath", &R::lastSuccessPath),
                            field("primaryWarning", &R::primaryWarning), field("warnings", &R::warnings));
    }
};

// Holds just the settings; the state of past backups has no member here, so a save cannot send it.
struct DatabaseBackupConfigurationInput {
    std::string primaryFolder;
    std::string dailyTime;
    std::uint16_t retentionDays{};
    // An absent key means on, not the off that a plain bool{} would give.
    bool automatedEnabled = true;

    static constexpr std::string_view json_name = "DatabaseBackupConfigurationInput";
    static auto json_fields() {
        using R = DatabaseBackupConfigurationInput;
        using json::field;
        return json::fields(field("primaryFolder", &R::primaryFolder), field("dailyTime", &R::dailyTime),
                            field("retentionDays", &R::retentionDays),
                            field("automatedEnabled", &R::automatedEnabled).or_default(true));
    }
};

struct DatabaseBackupRunResult {
    DatabaseBackupConfiguration configuration;
    std::string message;

    static constexpr std::string_view json_name = "DatabaseBackupRunResult";
    static auto json_fields() {
        using R = DatabaseBackupRunResult;
        using json::field;
        return json::fields(field("configuration", &R::configuration), field("message", &R::message));
    }
};

}  // namespace quelvar::settings
