/*
 * Describes the e-mail account in two shapes, one for replies and one for saving, each with a
 * json_fields() list that ties JSON names to members. They overlap but are not interchangeable:
 * the password and the removal flag exist only in the input, the two SMTP state flags only in the
 * reply, and the signature image has a different type in each.
 */
#pragma once
// The office's e-mail account as the backend reports it, and the settings the
// page saves. The SMTP password exists only in the saved settings, which are
// written as a request body and never back to the page.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "backend/json/json.hpp"

namespace quelvar::settings {

// Carries no password: the backend's reply may hold keys beyond these, and
// they are dropped on reading.
struct EmailConfiguration {
    std::string provider;
    std::string email;
    std::string signature;
    std::string messageTemplate;
    std::string smtpHost;
    // The type admits 0 to 65535, and a new object starts at 0; no narrower range is checked here.
    std::uint16_t smtpPort{};
    std::string smtpSecurity;
    // These flags are what a reader learns of the SMTP state, since the reply type has no password
    // to look at.
    bool smtpConfigured{};
    bool smtpVerified{};
    bool signatureImageConfigured{};
    std::optional<std::string> signatureImageName;
    std::optional<std::string> signatureImageMime;
    // Text here but json::Bytes in the input, so a page that sends back an image it has read must
    // convert it first.
    std::optional<std::string> signatureImageData;

    static constexpr std::string_view json_name = "EmailConfiguration";
    static auto json_fields() {
        using R = EmailConfiguration;
        using json::field;
        return json::fields(field("provider", &R::provider), field("email", &R::email),
                            field("signature", &R::signature), field("messageTemplate", &R::messageTemplate),
                            field("smtpHost", &R::smtpHost), field("smtpPort", &R::smtpPort),
                            field("smtpSecurity", &R::smtpSecurity), field("smtpConfigured", &R::smtpConfigured),
                            field("smtpVerified", &R::smtpVerified),
                            field("signatureImageConfigured", &R::signatureImageConfigured),
                            field("signatureImageName", &R::signatureImageName),
                            field("signatureImageMime", &R::signatureImageMime),
                            field("signatureImageData", &R::signatureImageData));
    }
};

// Build this from the page's own values rather than by copying a reply member for member.
struct EmailConfigurationInput {
    std::string provider;
    std::string email;
    std::string signature;
    std::string messageTemplate;
    // None and an empty text are different values: none says that no password was given. Keep the
    // distinction when filling this in.
    std::optional<std::string> smtpPassword;
    std::string smtpHost;
    std::uint16_t smtpPort{};
    std::string smtpSecurity;
    // None means no image in this save, which is not the same as an image of zero bytes.
    std::optional<json::Bytes> signatureImage;
    std::optional<std::string> signatureImageName;
    std::optional<std::string> signatureImageMime;
    // A separate flag because an absent image cannot tell leaving it alone from removing it: both
    // have signatureImage none, and only this value differs. A missing key reads as false.
    bool removeSignatureImage{};

    static constexpr std::string_view json_name = "EmailConfigurationInput";
    static auto json_fields() {
        using R = EmailConfigurationInput;
        using json::field;
        return json::fields(field("provider", &R::provider), field("email", &R::email),
                            field("signature", &R::signature), field("messageTemplate", &R::messageTemplate),
                            field("smtpPassword", &R::smtpPassword), field("smtpHost", &R::smtpHost),
                            field("smtpPort", &R::smtpPort), field("smtpSecurity", &R::smtpSecurity),
                            field("signatureImage", &R::signatureImage),
                            field("signatureImageName", &R::signatureImageName),
                            field("signatureImageMime", &R::signatureImageMime),
                            field("removeSignatureImage", &R::removeSignatureImage).or_default(false));
    }
};

}  // namespace quelvar::settings
