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

struct SecretName {
    std::string_view folded;  // lower case, without separators
    HeldSecret held;          // what a value under one of `members` is
    std::string_view members[2];  // the exact names bodies and replies spell it with
    bool header = false;      // a header whose whole value is a credential
};

// Every name under which the program sends, receives or keeps a secret: the
// sign-in reply's token, the e-mail authorisation's device code and tokens,
// the passwords that the sign-in, user and e-mail commands send, a client's
// CIEC and FIEL (which the client commands send and the client detail
// returns), and the credential headers.
constexpr SecretName kSecretNames[] = {
    {"token", HeldSecret::Machine, {"token"}},
    {"accesstoken", HeldSecret::Machine, {"access_token", "accessToken"}},
    {"refreshtoken", HeldSecret::Machine, {"refresh_token", "refreshToken"}},
    {"devicecode", HeldSecret::Machine, {"device_code", "deviceCode"}},
    {"password", HeldSecret::Password, {"password"}},
    {"confirmpassword", HeldSecret::Password, {"confirmPassword"}},
    {"currentpassword", HeldSecret::Password, {"currentPassword"}},
    {"newpassword", HeldSecret::Password, {"newPassword"}},
    {"smtppassword", HeldSecret::Password, {"smtpPassword"}},
    {"ciec", HeldSecret::Password, {"ciec"}},
    {"fiel", HeldSecret::Password, {"fiel"}},
    {"secret", HeldSecret::None, {}},
    {"clientsecret", HeldSecret::None, {}},
    {"authorization", HeldSecret::None, {}, true},
    {"proxyauthorization", HeldSecret::None, {}, true},
    {"cookie", HeldSecret::None, {}, true},
    {"setcookie", HeldSecret::None, {}, true},
};

}  // namespace

bool names_secret(std::string_view key) {
    if (key.size() > 64) return false;
    const Folded k(key);
    for (const SecretName& n : kSecretNames) {
        if (k.is(n.folded)) return true;
    }
    return false;
}

bool names_secret_header(std::string_view name) {
    if (name.size() > 64) return false;
    const Folded k(name);
    for (const SecretName& n : kSecretNames) {
        if (n.header && k.is(n.folded)) return true;
    }
    return false;
}

HeldSecret held_secret(std::string_view member) {
    for (const SecretName& n : kSecretNames) {
        for (std::string_view m : n.members) {
            if (!m.empty() && member == m) return n.held;
        }
    }
    return HeldSecret::None;
}

}  // namespace quelvar::backend
