#include "app/ascii_json.hpp"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace quelvar::app {
namespace {

// The first bytes of the sequences longer than one byte: how long each is,
// the bits it carries and the least code point it may spell.
struct Lead {
    unsigned char from, to;
    std::size_t length;
    unsigned char bits;
    std::uint32_t least;
};
constexpr Lead kLeads[] = {{0xC2, 0xDF, 2, 0x1F, 0x80}, {0xE0, 0xEF, 3, 0x0F, 0x800}, {0xF0, 0xF4, 4, 0x07, 0x10000}};

// The code point of the valid UTF-8 sequence at `p`, and its length; 0 when
// none begins there.
std::size_t decode(std::string_view t, std::size_t p, std::uint32_t& cp) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(t[i]); };
    const auto lead = std::find_if(std::begin(kLeads), std::end(kLeads),
                                   [&](const Lead& l) { return byte(p) >= l.from && byte(p) <= l.to; });
    if (lead == std::end(kLeads) || p + lead->length > t.size()) return 0;
    cp = byte(p) & lead->bits;
    for (std::size_t i = 1; i < lead->length; ++i) {
        if ((byte(p + i) & 0xC0) != 0x80) return 0;
        cp = cp << 6 | (byte(p + i) & 0x3F);
    }
    if (cp < lead->least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return lead->length;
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
