#include "backend/secret_names.hpp"

#include <string>

namespace quelvar::backend {
namespace {

// A key folded to lower case without the separators of the case styles, kept
// on the stack: every key of every reply passes through here.
class Folded {
public:
    explicit Folded(std::string_view key) {
        char* out = small_;
        if (key.size() > sizeof(small_)) {
            long_.resize(key.size());
            out = long_.data();
        }
        std::size_t size = 0;
        for (char c : key) {
            if (c == '_' || c == '-') continue;
            out[size++] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        }
        text_ = std::string_view(out, size);
    }
    Folded(const Folded&) = delete;  // its text may lie in itself
    Folded& operator=(const Folded&) = delete;
    bool is(std::string_view word) const { return text_ == word; }

private:
    char small_[64];
    std::string long_;
    std::string_view text_;
};

}  // namespace

bool names_secret(std::string_view key) {
    // The names the program holds secrets under, and the headers that carry
    // credentials, in any case and spelling; never a name that merely holds
    // one of their words ("secretaria", "token_type", "passwordHint").
    static constexpr std::string_view kNames[] = {
        "token",         "accesstoken",     "refreshtoken",    "devicecode",  "password",
        "confirmpassword", "currentpassword", "newpassword",   "smtppassword", "secret",
        "clientsecret",  "authorization",   "proxyauthorization", "cookie",   "setcookie"};
    if (key.size() > 64) return false;
    const Folded k(key);
    for (std::string_view name : kNames) {
        if (k.is(name)) return true;
    }
    return false;
}

bool names_secret_header(std::string_view name) {
    const Folded k(name);
    return k.is("authorization") || k.is("proxyauthorization") || k.is("cookie") || k.is("setcookie");
}

HeldSecret held_secret(std::string_view member) {
    // The members of the sign-in reply, the e-mail authorisation and the
    // bodies that carry a password, as the backend and the program spell them.
    static constexpr std::string_view kMachine[] = {"token",        "device_code",   "deviceCode",
                                                    "access_token", "accessToken",   "refresh_token",
                                                    "refreshToken"};
    static constexpr std::string_view kPassword[] = {"password", "confirmPassword", "currentPassword", "newPassword",
                                                     "smtpPassword"};
    for (std::string_view name : kMachine) {
        if (member == name) return HeldSecret::Machine;
    }
    for (std::string_view name : kPassword) {
        if (member == name) return HeldSecret::Password;
    }
    return HeldSecret::None;
}

}  // namespace quelvar::backend
