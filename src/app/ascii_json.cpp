#include "app/ascii_json.hpp"

#include <algorithm>
#include <cstdint>

namespace quelvar::app {
namespace {

// The code point of the valid UTF-8 sequence at `p`, and its length; 0 when
// none begins there.
std::size_t decode(std::string_view t, std::size_t p, std::uint32_t& cp) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(t[i]); };
    const auto follows = [&](std::size_t i) { return i < t.size() && (byte(i) & 0xC0) == 0x80; };
    const unsigned char b = byte(p);
    std::size_t n = 0;
    std::uint32_t min = 0;
    if (b >= 0xC2 && b <= 0xDF) n = 2, cp = b & 0x1F, min = 0x80;
    else if (b >= 0xE0 && b <= 0xEF) n = 3, cp = b & 0x0F, min = 0x800;
    else if (b >= 0xF0 && b <= 0xF4) n = 4, cp = b & 0x07, min = 0x10000;
    else return 0;
    for (std::size_t i = 1; i < n; ++i) {
        if (!follows(p + i)) return 0;
        cp = cp << 6 | (byte(p + i) & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

void escape(std::string& out, std::uint32_t unit) {
    static constexpr char hex[] = "0123456789abcdef";
    const char esc[6] = {'\\', 'u', hex[unit >> 12 & 15], hex[unit >> 8 & 15], hex[unit >> 4 & 15], hex[unit & 15]};
    out.append(esc, 6);
}

}  // namespace

bool beyond_ascii(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

std::string ascii_json(std::string_view json) {
    std::string out;
    out.reserve(json.size() + json.size() / 16);
    std::size_t run = 0;
    for (std::size_t p = 0; p < json.size();) {
        if (static_cast<unsigned char>(json[p]) < 0x80) {
            ++p;
            continue;
        }
        std::uint32_t cp = 0;
        const std::size_t n = decode(json, p, cp);
        if (n == 0) {
            ++p;
            continue;
        }
        out.append(json.substr(run, p - run));
        if (cp >= 0x10000) {
            escape(out, 0xD800 + ((cp - 0x10000) >> 10));
            escape(out, 0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            escape(out, cp);
        }
        p += n;
        run = p;
    }
    out.append(json.substr(run));
    return out;
}

}  // namespace quelvar::app
