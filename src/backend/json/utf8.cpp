#include "backend/json/utf8.hpp"

#include <cstdint>
#include <cstring>

namespace quelvar::json {
namespace {

// Length of the valid sequence starting at s[i], or 0 when the bytes there
// do not start one; `bad` then receives how many bytes form the maximal
// invalid subpart to replace.
size_t valid_sequence(const unsigned char* s, size_t n, size_t i, size_t& bad) {
    unsigned char c = s[i];
    size_t need;
    unsigned char lo = 0x80, hi = 0xBF;
    if (c < 0x80) return 1;
    if (c >= 0xC2 && c <= 0xDF) {
        need = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
        need = 2;
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        need = 3;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    } else {
        bad = 1;
        return 0;
    }
    for (size_t k = 1; k <= need; ++k) {
        if (i + k >= n) {
            bad = k;
            return 0;
        }
        unsigned char d = s[i + k];
        unsigned char l = k == 1 ? lo : 0x80, h = k == 1 ? hi : 0xBF;
        if (d < l || d > h) {
            bad = k;
            return 0;
        }
    }
    return need + 1;
}

size_t ascii_run(const unsigned char* s, size_t n, size_t i) {
    while (i + 8 <= n) {
        uint64_t w;
        std::memcpy(&w, s + i, 8);
        if (w & 0x8080808080808080ULL) break;
        i += 8;
    }
    while (i < n && s[i] < 0x80) ++i;
    return i;
}

// Copies `bytes` to a new text, ASCII runs as they are; every other
// sequence goes to `valid(out, at, len)` or, when it is not valid UTF-8, to
// `invalid(out, at, bad)`, which answers how many bytes it consumed.
template <class Valid, class Invalid>
std::string rewrite_beyond_ascii(std::string_view bytes, size_t extra, Valid valid, Invalid invalid) {
    auto s = reinterpret_cast<const unsigned char*>(bytes.data());
    size_t n = bytes.size(), i = 0, bad = 0;
    std::string out;
    out.reserve(n + extra);
    while (i < n) {
        size_t j = ascii_run(s, n, i);
        out.append(bytes.data() + i, j - i);
        i = j;
        if (i >= n) break;
        size_t len = valid_sequence(s, n, i, bad);
        if (len) {
            valid(out, i, len);
            i += len;
        } else {
            i += invalid(out, i, bad);
        }
    }
    return out;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
    auto s = reinterpret_cast<const unsigned char*>(bytes.data());
    size_t n = bytes.size(), i = 0, bad = 0;
    while (true) {
        i = ascii_run(s, n, i);
        if (i >= n) return true;
        size_t len = valid_sequence(s, n, i, bad);
        if (len == 0) return false;
        i += len;
    }
}

std::string lossy_utf8(std::string_view bytes) {
    if (is_valid_utf8(bytes)) return std::string(bytes);
    return rewrite_beyond_ascii(
        bytes, 8, [&](std::string& out, size_t at, size_t len) { out.append(bytes.data() + at, len); },
        [](std::string& out, size_t, size_t bad) {
            out += "\xEF\xBF\xBD";
            return bad;
        });
}

bool beyond_ascii(std::string_view text) {
    return ascii_run(reinterpret_cast<const unsigned char*>(text.data()), text.size(), 0) < text.size();
}

void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

void append_unicode_escape(std::string& out, unsigned unit) {
    static constexpr char hex[] = "0123456789abcdef";
    const char esc[6] = {'\\', 'u', hex[unit >> 12 & 15], hex[unit >> 8 & 15], hex[unit >> 4 & 15], hex[unit & 15]};
    out.append(esc, 6);
}

std::string ascii_json(std::string_view json) {
    auto s = reinterpret_cast<const unsigned char*>(json.data());
    return rewrite_beyond_ascii(
        json, json.size() / 16,
        [&](std::string& out, size_t at, size_t len) {
            // The lead byte's own bits, then six from each byte after it.
            uint32_t cp = s[at] & (0x7F >> len);
            for (size_t k = 1; k < len; ++k) cp = cp << 6 | (s[at + k] & 0x3F);
            if (cp >= 0x10000) {
                append_unicode_escape(out, 0xD800 + ((cp - 0x10000) >> 10));
                append_unicode_escape(out, 0xDC00 + ((cp - 0x10000) & 0x3FF));
            } else {
                append_unicode_escape(out, cp);
            }
        },
        // Bytes that begin no valid sequence are kept as they are.
        [&](std::string& out, size_t at, size_t) {
            out += json[at];
            return size_t{1};
        });
}

}  // namespace quelvar::json
