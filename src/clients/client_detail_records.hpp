/*
 * Models the reply that describes one client in one period. ClientDetail is the root: it holds the
 * identity with its regimes, two lists of obligations with their declaration files, lists of
 * codes, the pending tasks and the period itself. Decoding starts at its json_fields and goes down
 * through the tables of the nested records. Values are held as they arrive, dates and amounts as
 * text, and optional members keep "not given" apart from an empty text.
 */
#pragma once
// Records of one client's detail for a period (snake_case both ways; the
// pending tasks keep their own camelCase record).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "backend/json/json.hpp"
#include "workflow/pending_task.hpp"

namespace quelvar::clients {

// A regime as assigned to this client, with the one periodicity that applies; the catalog item, by
// contrast, lists the periodicities on offer.
struct ClientRegime {
    std::string code;
    std::string name;
    std::string periodicity;
    static constexpr std::string_view json_name = "ClientRegime";
    static auto json_fields() {
        using json::field;
        return json::fields(field("code", &ClientRegime::code), field("name", &ClientRegime::name),
                            field("periodicity", &ClientRegime::periodicity));
    }
};

// Optional members may be missing for a client, so test them before use: reading an empty optional
// through * is undefined behaviour. The id, name, person type, flags and regimes are plain members
// and always hold some value.
struct ClientDetailIdentity {
    std::uint64_t id{};
    std::string client_name;
    std::optional<std::string> rfc;
    std::optional<std::string> curp;
    std::optional<std::string> email;
    std::string person_type;
    // CIEC and FIEL are credentials, so code that logs or prints this record has to leave them
    // out.
    std::optional<std::string> ciec;
    std::optional<std::string> fiel;
    // Text, not a date type: its format is not checked here, so code that compares or sorts dates
    // must parse it first.
    std::optional<std::string> fiel_date;
    bool calcular_anual_resico{};
    bool active{};
    std::vector<ClientRegime> regimes;
    // The detail's "FIEL vence" line reads this; added beyond the identity's
    // own members, so it is not part of the array form and anything but a
    // text reads as none.
    std::optional<std::string> fiel_expiration_date;
    static constexpr std::string_view json_name = "ClientDetailIdentity";
    // Two entries depart from the plain form. The annual RESICO flag falls back to false through
    // or_default, so a reply without it can still be read, and the expiration date is marked as
    // added, which is why it stands last, after the identity's own members.
    static auto json_fields() {
        using json::field;
        using R = ClientDetailIdentity;
        return json::fields(field("id", &R::id), field("client_name", &R::client_name), field("rfc", &R::rfc),
                            field("curp", &R::curp), field("email", &R::email),
                            field("person_type", &R::person_type), field("ciec", &R::ciec),
                            field("fiel", &R::fiel), field("fiel_date", &R::fiel_date),
                            field("calcular_anual_resico", &R::calcular_anual_resico).or_default(false),
                            field("active", &R::active), field("regimes", &R::regimes),
                            field("fiel_expiration_date", &R::fiel_expiration_date).added());
    }
};

// Amounts travel as text, unparsed.
struct ClientDeclarationFile {
    std::uint64_t id{};
    std::string obligation_code;
    std::string file_name;
    std::string declaration_type;
    std::string document_type;
    std::optional<std::string> presentation_date;
    std::optional<std::string> operation_number;
    // Kept as text so that no digit is lost or rounded: "1500.10" stays exactly that, while a
    // binary floating-point number could only come close to it. Arithmetic needs a parse first,
    // and an empty optional means that no amount was given, which is not the same as zero.
    std::optional<std::string> amount_due;
    std::optional<std::string> actualization;
    std::optional<std::string> surcharges;
    std::optional<std::string> amount_to_pay;
    std::optional<std::string> credit_balance;
    std::string path;
    std::string status;
    static constexpr std::string_view json_name = "ClientDeclarationFile";
    static auto json_fields() {
        using json::field;
        using R = ClientDeclarationFile;
        return json::fields(field("id", &R::id), field("obligation_code", &R::obligation_code),
                            field("file_name", &R::file_name), field("declaration_type", &R::declaration_type),
                            field("document_type", &R::document_type),
                            field("presentation_date", &R::presentation_date),
                            field("operation_number", &R::operation_number), field("amount_due", &R::amount_due),
                            field("actualization", &R::actualization), field("surcharges", &R::surcharges),
                            field("amount_to_pay", &R::amount_to_pay), field("credit_balance", &R::credit_balance),
                            field("path", &R::path), field("status", &R::status));
    }
};

// One obligation of the client in the period, with the files of its declarations. The same type
// serves both obligation lists of ClientDetail, so code that handles one list can handle the
// other.
struct ClientObligation {
    std::optional<std::uint64_t> id;  // the declaration's id; without it no status change is offered
    std::string code;
    std::string name;
    std::string short_name;
    std::string periodicity;
    // Both flags are read from the reply as they are; neither is worked out from status or from
    // the files list.
    bool informative{};
    bool generated{};
    std::string status;
    std::optional<std::string> period;
    std::optional<std::string> due_date;
    std::vector<ClientDeclarationFile> files;
    static constexpr std::string_view json_name = "ClientObligation";
    // The files fall back to an empty list, so a loop over them needs no special case for an
    // obligation without files. The optional members have no such fallback and stay empty.
    static auto json_fields() {
        using json::field;
        using R = ClientObligation;
        return json::fields(field("id", &R::id), field("code", &R::code), field("name", &R::name),
                            field("short_name", &R::short_name), field("periodicity", &R::periodicity),
                            field("informative", &R::informative), field("generated", &R::generated),
                            field("status", &R::status), field("period", &R::period),
                            field("due_date", &R::due_date),
                            field("files", &R::files).or_default(std::vector<ClientDeclarationFile>{}));
    }
};

struct ClientDetail {
    ClientDetailIdentity client;
    std::vector<ClientObligation> obligations;
    // Informative obligations have a list of their own; code that needs all of the client's
    // obligations has to go through both lists.
    std::vector<ClientObligation> informative_obligations;
    // Codes only, without the data of the obligation; match them against the code member of
    // ClientObligation to find the details.
    std::vector<std::string> informative_obligation_codes;
    std::vector<std::string> assigned_obligations;
    std::vector<workflow::PendingTask> pending_tasks;
    std::uint16_t year{};
    // An 8-bit integer is normally a character type to C++ streams: month 7 written with << would
    // come out as a control character, so convert it to int or use std::to_string.
    std::uint8_t month{};
    static constexpr std::string_view json_name = "ClientDetail";
    static auto json_fields() {
        using json::field;
        using R = ClientDetail;
        return json::fields(field("client", &R::client), field("obligations", &R::obligations),
                            field("informative_obligations", &R::informative_obligations),
                            field("informative_obligation_codes", &R::informative_obligation_codes),
                            field("assigned_obligations", &R::assigned_obligations),
                            field("pending_tasks", &R::pending_tasks).or_default(std::vector<workflow::PendingTask>{}),
                            field("year", &R::year), field("month", &R::month));
    }
};

}  // namespace quelvar::clients
