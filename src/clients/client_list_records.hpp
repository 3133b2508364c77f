/*
 * Holds the client list of one period, split into active and inactive clients. ClientsResponse is
 * the envelope and ClientRecord one row; the row also serves as the client that creation and
 * update send back, so a change to it reaches those replies too. Both types compare by value,
 * member by member.
 */
#pragma once
// The office's clients of one period as the backend lists them; written back
// to the page with the same keys.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backend/json/json.hpp"

namespace quelvar::clients {

struct ClientRecord {
    uint64_t id{};
    std::string client_name;
    std::optional<std::string> rfc;
    bool active{};
    std::string declaration_status;
    // Three separate counts taken from the reply; none is computed from the others here, and
    // declaration_status is not derived from them either.
    uint32_t declaration_total{};
    uint32_t declaration_generated{};
    uint32_t declaration_presented{};
    std::string email_status;

    static constexpr std::string_view json_name = "ClientRecord";
    // The using directive sits inside the function so that including this header does not bring
    // the names of the json namespace into other code.
    static auto json_fields() {
        using namespace quelvar::json;
        return fields(field("id", &ClientRecord::id),
                      field("client_name", &ClientRecord::client_name),
                      field("rfc", &ClientRecord::rfc),
                      field("active", &ClientRecord::active),
                      field("declaration_status", &ClientRecord::declaration_status),
                      field("declaration_total", &ClientRecord::declaration_total),
                      field("declaration_generated", &ClientRecord::declaration_generated),
                      field("declaration_presented", &ClientRecord::declaration_presented),
                      field("email_status", &ClientRecord::email_status));
    }

    // A missing rfc and an empty one count as different. A new member joins the comparison by
    // itself but must have an == of its own.
    friend bool operator==(const ClientRecord&, const ClientRecord&) = default;
};

struct ClientsResponse {
    uint16_t protocol_version{};
    std::string data_status;
    uint16_t year{};
    uint8_t month{};  // not checked against 1-12; written through write_month_entry
    std::vector<ClientRecord> active;
    std::vector<ClientRecord> inactive;

    static constexpr std::string_view json_name = "ClientsResponse";
    static auto json_fields() {
        using namespace quelvar::json;
        return fields(field("protocol_version", &ClientsResponse::protocol_version),
                      field("data_status", &ClientsResponse::data_status),
                      field("year", &ClientsResponse::year),
                      field("month", &ClientsResponse::month),
                      field("active", &ClientsResponse::active),
                      field("inactive", &ClientsResponse::inactive));
    }

    // The lists compare in order: the same clients in another sequence, or one moved from active
    // to inactive, make two responses unequal.
    friend bool operator==(const ClientsResponse&, const ClientsResponse&) = default;
};

}  // namespace quelvar::clients
