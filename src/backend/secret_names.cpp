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

bool names_password(std::string_view key) {
    const Folded k(key);
    return k.has("password") && !k.has("token") && !k.has("secret");
}

bool names_secret_header(std::string_view name) {
    const Folded k(name);
    return k.has("authorization") || k.has("cookie");
}

}  // namespace quelvar::backend
