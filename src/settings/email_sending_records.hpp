/*
 * Holds the message to send, the short report that answers it and the log entry read later. The
 * same words change type between them: recipients is text in the input and the log but a number in
 * the report, and attachments go out as ids and come back as a count or as names.
 */
#pragma once
// One e-mail about a client's declarations, the backend's report on sending
// it, and the entries of the sending log.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "backend/json/json.hpp"

namespace quelvar::settings {

// Year and month belong to the declarations the message is about; the time of sending is not among
// these members.
struct SendEmailInput {
    std::uint64_t clientId{};
    std::uint16_t year{};
    // Eight bits hold 0 to 255, so values such as 0 or 13 fit and are not stopped by the type.
    std::uint8_t month{};
    std::string recipients;  // every address, in one text
    std::string subject;
    std::string body;
    // Ids rather than file contents, so the request stays small whatever the files weigh. An empty
    // list is a message without attachments.
    std::vector<std::uint64_t> attachmentIds;

    static constexpr std::string_view json_name = "SendEmailInput";
    static auto json_fields() {
        using R = SendEmailInput;
        using json::field;
        return json::fields(field("clientId", &R::clientId), field("year", &R::year), field("month", &R::month),
                            field("recipients", &R::recipients), field("subject", &R::subject),
                            field("body", &R::body), field("attachmentIds", &R::attachmentIds));
    }
};

struct SendEmailResponse {
    std::string message;
    std::uint32_t recipients{};  // a count here, unlike the addresses sent
    std::uint32_t attachments{};

    static constexpr std::string_view json_name = "SendEmailResponse";
    static auto json_fields() {
        using R = SendEmailResponse;
        using json::field;
        return json::fields(field("message", &R::message), field("recipients", &R::recipients),
                            field("attachments", &R::attachments));
    }
};

// Carries the client's name and the attachments' names as text, so an entry can be shown without
// another lookup.
struct EmailLogRecord {
    std::uint64_t id{};
    std::uint64_t clientId{};
    std::string clientName;
    std::uint16_t year{};
    std::uint8_t month{};
    std::string declarationPeriod;
    std::string recipients;
    std::string subject;
    std::string body;
    std::vector<std::string> attachmentNames;
    // Read from its own key and not computed from attachmentNames; nothing here makes the two
    // agree.
    std::uint32_t attachmentCount{};
    // Text, unlike the integer times of the database backup, so it cannot be compared with them
    // directly.
    std::string sentAt;

    static constexpr std::string_view json_name = "EmailLogRecord";
    static auto json_fields() {
        using R = EmailLogRecord;
        using json::field;
        return json::fields(field("id", &R::id), field("clientId", &R::clientId), field("clientName", &R::clientName),
                            field("year", &R::year), field("month", &R::month),
                            field("declarationPeriod", &R::declarationPeriod), field("recipients", &R::recipients),
                            field("subject", &R::subject), field("body", &R::body),
                            field("attachmentNames", &R::attachmentNames),
                            field("attachmentCount", &R::attachmentCount), field("sentAt", &R::sentAt));
    }
};

}  // namespace quelvar::settings
