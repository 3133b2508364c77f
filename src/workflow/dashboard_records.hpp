#pragma once
// The dashboard of one month as the backend computes it; passed to the page
// unchanged under the same keys.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backend/json/json.hpp"

namespace quelvar::workflow {

struct DashboardMetrics {
    std::optional<uint32_t> presented;
    std::optional<uint32_t> pending;
    std::optional<uint32_t> fiel_expiring;

    static constexpr std::string_view json_name = "DashboardMetrics";
    static auto json_fields() {
        using namespace quelvar::json;
        return fields(field("presented", &DashboardMetrics::presented),
                      field("pending", &DashboardMetrics::pending),
                      field("fiel_expiring", &DashboardMetrics::fiel_expiring));
    }

    friend bool operator==(const DashboardMetrics&, const DashboardMetrics&) = default;
};

// One due date of the calendar; client_id is text here.
struct CalendarEntry {
    std::string date;
    std::string client_id;
    std::string client_name;
    std::string kind;
    std::string description;
    std::string status;
    std::string client_status;

    static constexpr std::string_view json_name = "CalendarEntry";
    static auto json_fields() {
        using namespace quelvar::json;
        return fields(field("date", &CalendarEntry::date),
                      field("client_id", &CalendarEntry::client_id),
                      field("client_name", &CalendarEntry::client_name),
                      field("kind", &CalendarEntry::kind),
                      field("description", &CalendarEntry::description),
                      field("status", &CalendarEntry::status),
                      field("client_status", &CalendarEntry::client_status).or_default(std::string()));
    }

    friend bool operator==(const CalendarEntry&, const CalendarEntry&) = default;
};

// One entry of the month's pending list; id is text here, unlike PendingTask's.
struct PendingEntry {
    std::string id;
    std::optional<std::string> client_id;
    std::string client_name;
    std::string description;
    std::optional<std::string> scheduled_date;
    std::string status;
    std::string kind;

    static constexpr std::string_view json_name = "PendingEntry";
    static auto json_fields() {
        using namespace quelvar::json;
        return fields(field("id", &PendingEntry::id),
                      field("client_id", &PendingEntry::client_id),
                      field("client_name", &PendingEntry::client_name),
                      field("description", &PendingEntry::description),
                      field("scheduled_date", &PendingEntry::scheduled_date),
                      field("status", &PendingEntry::status),
                      field("kind", &PendingEntry::kind).or_default(std::string()));
    }

    friend bool operator==(const PendingEntry&, const PendingEntry&) = default;
};

// A client whose FIEL expires soon, for the dashboard's FIEL list.
struct FielExpiringClient {
    uint64_t clientId{};
    std::string clientName;
    std::string expirationDate;

    static constexpr std::string_view json_name = "FielExpiringClient";
    static auto json_fields() {
        using namespace quelvar::json;
        return fields(field("clientId", &FielExpiringClient::clientId),
                      field("clientName", &FielExpiringClient::clientName),
                      field("expirationDate", &FielExpiringClient::expirationDate));
    }

    friend bool operator==(const FielExpiringClient&, const FielExpiringClient&) = default;
};

struct DashboardResponse {
    uint16_t protocol_version{};
    std::string data_status;
    uint16_t year{};
    uint8_t month{};  // as the backend sends it, not held to 1-12
    std::string month_name;
    DashboardMetrics metrics;
    std::vector<CalendarEntry> calendar;
    std::vector<PendingEntry> pending;
    // The page lists these under "FIELs por vencer" beside the metric's count;
    // added beyond the dashboard's own members, so read leniently (elements in
    // either key style, ids also as text): anything unusable leaves it empty.
    std::vector<FielExpiringClient> fiel_expiring_clients;

    static constexpr std::string_view json_name = "DashboardResponse";
    static auto json_fields() {
        using namespace quelvar::json;
        return fields(field("protocol_version", &DashboardResponse::protocol_version),
                      field("data_status", &DashboardResponse::data_status),
                      field("year", &DashboardResponse::year),
                      field("month", &DashboardResponse::month),
                      field("month_name", &DashboardResponse::month_name),
                      field("metrics", &DashboardResponse::metrics),
                      field("calendar", &DashboardResponse::calendar),
                      field("pending", &DashboardResponse::pending),
                      field("fiel_expiring_clients", &DashboardResponse::fiel_expiring_clients).added());
    }

    friend bool operator==(const DashboardResponse&, const DashboardResponse&) = default;
};

}  // namespace quelvar::workflow
