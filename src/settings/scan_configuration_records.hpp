/*
 * Pairs the reply about the working folder with the much smaller input that changes it. The reply
 * wraps the configuration with a protocol version and a data status, while the input is a single
 * path, so the other values can be read but not set from here.
 */
#pragma once
// The working folder that the backend scans, as it reports it, and the new
// local path the page sets.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backend/json/json.hpp"

namespace quelvar::settings {

struct ScanConfiguration {
    bool configured{};
    bool active{};
    // None when no path was reported. The input's localPath is plain text, so a caller must decide
    // what to send when this is empty.
    std::optional<std::string> localPath;
    std::optional<std::string> sharedPath;
    bool sharedResource{};
    std::vector<std::string> markers;
    std::optional<std::string> warning;

    static constexpr std::string_view json_name = "ScanConfiguration";
    static auto json_fields() {
        using R = ScanConfiguration;
        using json::field;
        // The three names of two words are accepted in camel case and in snake case; the others
        // are single words and need one form only.
        return json::fields(field("configured", &R::configured), field("active", &R::active),
                            field("localPath", &R::localPath).also("local_path"),
                            field("sharedPath", &R::sharedPath).also("shared_path"),
                            field("sharedResource", &R::sharedResource).also("shared_resource"),
                            field("markers", &R::markers), field("warning", &R::warning));
    }
};

struct ScanConfigurationResponse {
    std::uint16_t protocolVersion{};
    std::string dataStatus;
    ScanConfiguration configuration;

    static constexpr std::string_view json_name = "ScanConfigurationResponse";
    static auto json_fields() {
        using R = ScanConfigurationResponse;
        using json::field;
        return json::fields(field("protocolVersion", &R::protocolVersion), field("dataStatus", &R::dataStatus),
                            field("configuration", &R::configuration));
    }
};

// Has one spelling of its key, since the second names serve replies.
struct ScanConfigurationInput {
    std::string localPath;

    static constexpr std::string_view json_name = "ScanConfigurationInput";
    static auto json_fields() { return json::fields(json::field("localPath", &ScanConfigurationInput::localPath)); }
};

}  // namespace quelvar::settings
