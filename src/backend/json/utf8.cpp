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
    auto s = reinterpret_cast<const unsigned char*>(bytes.data());
    size_t n = bytes.size(), i = 0, bad = 0;
    std::string out;
    out.reserve(n + 8);
    while (i < n) {
        size_t j = ascii_run(s, n, i);
        out.append(bytes.data() + i, j - i);
        i = j;
        if (i >= n) break;
        size_t len = valid_sequence(s, n, i, bad);
        if (len) {
            out.append(bytes.data() + i, len);
            i += len;
        } else {
            out += "\xEF\xBF\xBD";
            i += bad;
        }
    }
    return out;
}

bool beyond_ascii(std::string_view text) {
    return ascii_run(reinterpret_cast<const unsigned char*>(text.data()), text.size(), 0) < text.size();
}

void append_unicode_escape(std::string& out, unsigned unit) {
    static constexpr char hex[] = "0123456789abcdef";
    const char esc[6] = {'\\', 'u', hex[unit >> 12 & 15], hex[unit >> 8 & 15], hex[unit >> 4 & 15], hex[unit & 15]};
    out.append(esc, 6);
}

std::string ascii_json(std::string_view json) {
    auto s = reinterpret_cast<const unsigned char*>(json.data());
    size_t n = json.size(), i = 0, bad = 0;
    std::string out;
    out.reserve(n + n / 16);
    while (i < n) {
        size_t j = ascii_run(s, n, i);
        out.append(json.data() + i, j - i);
        i = j;
        if (i >= n) break;
        size_t len = valid_sequence(s, n, i, bad);
        if (len == 0) {
            out += json[i++];
            continue;
        }
        // The lead byte's own bits, then six from each byte after it.
        uint32_t cp = s[i] & (0x7F >> len);
        for (size_t k = 1; k < len; ++k) cp = cp << 6 | (s[i + k] & 0x3F);
        if (cp >= 0x10000) {
            append_unicode_escape(out, 0xD800 + ((cp - 0x10000) >> 10));
            append_unicode_escape(out, 0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            append_unicode_escape(out, cp);
        }
        i += len;
    }
    return out;
}

}  // namespace quelvar::json
