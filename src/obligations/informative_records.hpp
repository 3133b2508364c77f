/*
 * Plain data carried between the page, this program and the backend as JSON. Each record pairs its
 * wire names with member pointers in json_fields, and that table is what the JSON code works from.
 * The list reply nests clients, which in turn nest their obligations; the change uses a separate
 * input and reply. A new member needs an entry in the table as well, or it stays out of the JSON.
 */
#pragma once
// Records of the informative declarations: a period's clients with their
// informative obligations (snake_case), and the change of one client's
// informative obligations (camelCase input from the page, snake_case reply).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "backend/json/json.hpp"

namespace quelvar::obligations {

struct InformativeObligation {
    // Optional, so an obligation without an id stays distinct from one whose id is 0.
    std::optional<std::uint64_t> id;
    std::string code;
    std::string name;
    std::string periodicity;
    bool generated{};
    std::string status;
    // Kept as text, like due_date: nothing here parses or checks the format.
    std::optional<std::string> period;
    std::optional<std::string> due_date;
    static constexpr std::string_view json_name = "InformativeObligation";
    static auto json_fields() {
        using json::field;
        using R = InformativeObligation;
        // The quoted names are the wire contract. A member can be renamed freely, but changing a
        // quoted name changes the JSON.
        return json::fields(field("id", &R::id), field("code", &R::code), field("name", &R::name),
                            field("periodicity", &R::periodicity), field("generated", &R::generated),
                            field("status", &R::status), field("period", &R::period),
                            field("due_date", &R::due_date));
    }
};

struct InformativeClientRecord {
    std::uint64_t id{};
    std::string client_name;
    std::optional<std::string> rfc;
    bool active{};
    std::string status;
    // An empty list is a valid value: the client is still carried, with no obligations.
    std::vector<InformativeObligation> obligations;
    static constexpr std::string_view json_name = "InformativeClientRecord";
    static auto json_fields() {
        using json::field;
        using R = InformativeClientRecord;
        return json::fields(field("id", &R::id), field("client_name", &R::client_name), field("rfc", &R::rfc),
                            field("active", &R::active), field("status", &R::status),
                            field("obligations", &R::obligations));
    }
};

struct InformativeClientsResponse {
    std::uint16_t protocol_version{};
    std::string data_status;
    std::uint16_t year{};
    std::uint8_t month{};
    // Both lists use the same record, which also has its own active flag; nothing here checks that
    // the flag agrees with the list holding the client.
    std::vector<InformativeClientRecord> active;
    std::vector<InformativeClientRecord> inactive;
    static constexpr std::string_view json_name = "InformativeClientsResponse";
    static auto json_fields() {
        using json::field;
        using R = InformativeClientsResponse;
        return json::fields(field("protocol_version", &R::protocol_version), field("data_status", &R::data_status),
                            field("year", &R::year), field("month", &R::month), field("active", &R::active),
                            field("inactive", &R::inactive));
    }
};

// The page's choice for one client, sent on written anew: members the record
// does not declare never reach the backend.
struct InformativeObligationsInput {
    std::uint16_t year{};
    // The type admits 0 to 255, so 13 fits as well as 12; the record sets no calendar range.
    std::uint8_t month{};
    std::vector<std::string> obligationCodes;
    static constexpr std::string_view json_name = "InformativeObligationsInput";
    static auto json_fields() {
        using json::field;
        using R = InformativeObligationsInput;
        // These names are camelCase, unlike the snake_case of the replies, so the two styles must
        // not be unified.
        return json::fields(field("year", &R::year), field("month", &R::month),
                            field("obligationCodes", &R::obligationCodes));
    }
};

struct InformativeUpdateResponse {
    std::string message;
    // Unsigned 32-bit counters that start at 0 when the record is created.
    std::uint32_t eliminadas{};
    std::uint32_t periodos_conservados{};
    static constexpr std::string_view json_name = "InformativeUpdateResponse";
    static auto json_fields() {
        using json::field;
        using R = InformativeUpdateResponse;
        return json::fields(field("message", &R::message), field("eliminadas", &R::eliminadas),
                            field("periodos_conservados", &R::periodos_conservados));
    }
};

}  // namespace quelvar::obligations
