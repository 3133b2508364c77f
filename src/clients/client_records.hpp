/*
 * Holds the form and the replies for commands that change clients. The form is read from the page
 * into NewClientInput and written out again as the request body of both creation and update, while
 * ClientActiveInput is the body for switching a client on or off. The replies differ in shape:
 * creation and update return a full list row, activation returns the new state, and deletion
 * returns counts of what was removed.
 */
#pragma once
// Records of client creation, update, activation and deletion (camelCase
// towards the backend for the input, snake_case for the replies).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "backend/json/json.hpp"
#include "clients/client_list_records.hpp"

namespace quelvar::clients {

// One chosen regime with its periodicity. The two travel as a pair, so a form with two regimes
// sends two objects in regimeSelections and no parallel lists that could fall out of step.
struct RegimeSelectionInput {
    std::string code;
    std::string periodicity;
    static constexpr std::string_view json_name = "RegimeSelectionInput";
    static auto json_fields() {
        using json::field;
        return json::fields(field("code", &RegimeSelectionInput::code),
                            field("periodicity", &RegimeSelectionInput::periodicity));
    }
};

// The page's client form, sent on to the backend written anew: members the
// record does not declare are never forwarded.
struct NewClientInput {
    std::string clientName;
    std::string rfc;
    std::string personType;
    std::optional<std::string> curp;
    std::optional<std::string> email;
    // Credentials that go to the backend inside the request body; keep them out of logs and error
    // texts.
    std::optional<std::string> ciec;
    std::optional<std::string> fiel;
    std::optional<std::string> fielDate;
    bool calcularAnualResico{};
    // Three states: not given, false and true. A plain bool would turn a form that says nothing
    // about activation into an explicit false.
    std::optional<bool> active;
    std::vector<RegimeSelectionInput> regimeSelections;
    std::vector<std::string> obligationCodes;
    static constexpr std::string_view json_name = "NewClientInput";
    // The keys are camelCase here although the replies use snake_case, so a key copied from a
    // reply record, such as client_name for clientName, would not match. The annual RESICO flag
    // falls back to false when the form leaves it out, which merges "not given" with "no", unlike
    // active.
    static auto json_fields() {
        using json::field;
        using R = NewClientInput;
        return json::fields(field("clientName", &R::clientName), field("rfc", &R::rfc),
                            field("personType", &R::personType), field("curp", &R::curp),
                            field("email", &R::email), field("ciec", &R::ciec), field("fiel", &R::fiel),
                            field("fielDate", &R::fielDate),
                            field("calcularAnualResico", &R::calcularAnualResico).or_default(false),
                            field("active", &R::active), field("regimeSelections", &R::regimeSelections),
                            field("obligationCodes", &R::obligationCodes));
    }
};

// Body of the activation change: the one member `active`.
struct ClientActiveInput {
    // Filled by position in update_client_active, as ClientActiveInput{active}, so a member placed
    // before this one would receive the value instead.
    bool active{};
    static constexpr std::string_view json_name = "ClientActiveInput";
    static auto json_fields() { return json::fields(json::field("active", &ClientActiveInput::active)); }
};

// Also the reply type of update_client, despite its name. The client comes back as a list row,
// without the regimes and obligations that were sent.
struct CreateClientResponse {
    std::uint16_t protocol_version{};
    std::string data_status;
    ClientRecord client;
    static constexpr std::string_view json_name = "CreateClientResponse";
    static auto json_fields() {
        using json::field;
        using R = CreateClientResponse;
        return json::fields(field("protocol_version", &R::protocol_version), field("data_status", &R::data_status),
                            field("client", &R::client));
    }
};

// Carries the id and the resulting state rather than a whole row, so a caller holding a
// ClientRecord updates its active flag from here.
struct ClientActiveResponse {
    std::uint64_t id{};
    bool active{};
    std::string message;
    static constexpr std::string_view json_name = "ClientActiveResponse";
    static auto json_fields() {
        using json::field;
        using R = ClientActiveResponse;
        return json::fields(field("id", &R::id), field("active", &R::active), field("message", &R::message));
    }
};

// The three counts tell how many declarations, assigned obligations and regimes went with the
// client. Their Spanish names are also the wire keys.
struct DeleteClientResponse {
    std::uint64_t id{};
    std::uint32_t declaraciones_eliminadas{};
    std::uint32_t obligaciones_asignadas_eliminadas{};
    std::uint32_t regimenes_eliminados{};
    std::string message;
    static constexpr std::string_view json_name = "DeleteClientResponse";
    static auto json_fields() {
        using json::field;
        using R = DeleteClientResponse;
        return json::fields(field("id", &R::id), field("declaraciones_eliminadas", &R::declaraciones_eliminadas),
                            field("obligaciones_asignadas_eliminadas", &R::obligaciones_asignadas_eliminadas),
                            field("regimenes_eliminados", &R::regimenes_eliminados),
                            field("message", &R::message));
    }
};

}  // namespace quelvar::clients
