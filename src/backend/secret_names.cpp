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
    bool has(std::string_view word) const { return text_.find(word) != std::string_view::npos; }

private:
    char small_[64];
    std::string long_;
    std::string_view text_;
};

}  // namespace

bool names_secret(std::string_view key) {
    const Folded k(key);
    return k.has("token") || k.has("password") || k.has("secret") || k.has("devicecode") || k.has("authorization") ||
           k.has("cookie");
}

bool names_secret_header(std::string_view name) {
    const Folded k(name);
    return k.has("authorization") || k.has("cookie");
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
