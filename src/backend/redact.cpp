#include "backend/redact.hpp"

#include "backend/text.hpp"

#include <cstddef>

namespace quelvar::backend {
namespace {

constexpr std::string_view kMask = "\"***\"";

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::size_t skip_space(std::string_view text, std::size_t i) {
    while (i < text.size() && is_space(text[i])) ++i;
    return i;
}

// With text[i] == '"': the index after the closing quote, or the end.
std::size_t string_end(std::string_view text, std::size_t i) {
    for (++i; i < text.size(); ++i) {
        if (text[i] == '\\') ++i;
        else if (text[i] == '"') return i + 1;
    }
    return text.size();
}

// With text[i] on '{' or '[': the index after its matching bracket, or the end.
std::size_t nested_end(std::string_view text, std::size_t i) {
    std::size_t depth = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == '"') {
            i = string_end(text, i);
            continue;
        }
        if (c == '{' || c == '[') ++depth;
        if ((c == '}' || c == ']') && --depth == 0) return i + 1;
        ++i;
    }
    return text.size();
}

std::size_t value_end(std::string_view text, std::size_t i) {
    char c = text[i];
    if (c == '"') return string_end(text, i);
    if (c == '{' || c == '[') return nested_end(text, i);
    while (i < text.size()) {
        c = text[i];
        if (is_space(c) || c == ',' || c == '}' || c == ']' || c == '"') break;
        ++i;
    }
    return i;
}

// The key's text between its quotes with the escapes that can spell a Latin
// letter resolved, so that "\u0074oken" is still caught.
std::string key_text(std::string_view quoted) {
    std::string out;
    std::size_t end = quoted.size() >= 2 && quoted.back() == '"' ? quoted.size() - 1 : quoted.size();
    for (std::size_t i = 1; i < end; ++i) {
        char c = quoted[i];
        if (c != '\\' || i + 1 >= end) {
            out += c;
            continue;
        }
        char e = quoted[++i];
        if (e == 'u' && i + 4 < end) {
            int v = 0;
            bool ok = true;
            for (std::size_t k = 1; k <= 4; ++k) {
                int d = hex_value(quoted[i + k]);
                ok = ok && d >= 0;
                v = v * 16 + (d < 0 ? 0 : d);
            }
            if (ok) {
                out += v < 0x80 ? static_cast<char>(v) : '?';
                i += 4;
                continue;
            }
        }
        out += e;
    }
    return out;
}

}  // namespace

bool names_secret(std::string_view key) {
    std::string lower(key);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower.find("token") != std::string::npos || lower.find("password") != std::string::npos ||
           lower.find("secret") != std::string::npos;
}

std::string redact_secrets(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t quote = text.find('"', i);
        if (quote == std::string_view::npos) {
            out.append(text.substr(i));
            break;
        }
        std::size_t end = string_end(text, quote);
        out.append(text.substr(i, end - i));
        i = end;
        std::size_t colon = skip_space(text, end);
        if (colon >= text.size() || text[colon] != ':') continue;
        if (!names_secret(key_text(text.substr(quote, end - quote)))) continue;
        std::size_t value = skip_space(text, colon + 1);
        out.append(text.substr(end, value - end));
        i = value;
        if (value >= text.size()) break;
        std::size_t after = value_end(text, value);
        if (after == value) continue;  // no value here, as in `"token":,`
        out += kMask;
        i = after;
    }
    return out;
}

}  // namespace quelvar::backend
