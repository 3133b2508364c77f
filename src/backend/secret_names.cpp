#include "backend/secret_names.hpp"

#include <string>

namespace quelvar::backend {
namespace {

// Lower case, without the separators of the case styles.
std::string folded(std::string_view key) {
    std::string out;
    out.reserve(key.size());
    for (char c : key) {
        if (c == '_' || c == '-') continue;
        out += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return out;
}

bool has(const std::string& text, std::string_view word) { return text.find(word) != std::string::npos; }

}  // namespace

bool names_secret(std::string_view key) {
    const std::string k = folded(key);
    return has(k, "token") || has(k, "password") || has(k, "secret") || has(k, "devicecode") || has(k, "authorization") ||
           has(k, "cookie");
}

bool names_secret_header(std::string_view name) {
    const std::string k = folded(name);
    return has(k, "authorization") || has(k, "cookie");
}

}  // namespace quelvar::backend
