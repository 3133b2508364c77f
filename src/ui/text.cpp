#include "ui/text.hpp"

#include <cstdint>

namespace quelvar::ui {
namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string utf8_lossy(std::string_view bytes) {
    // One U+FFFD per maximal ill-formed subpart, as the WHATWG decoder does.
    std::string out;
    out.reserve(bytes.size());
    size_t i = 0;
    while (i < bytes.size()) {
        const auto b0 = static_cast<uint8_t>(bytes[i]);
        if (b0 < 0x80) {
            out.push_back(static_cast<char>(b0));
            ++i;
            continue;
        }
        size_t need = 0;
        uint8_t lo = 0x80, hi = 0xBF;
        if (b0 >= 0xC2 && b0 <= 0xDF) {
            need = 1;
        } else if (b0 >= 0xE0 && b0 <= 0xEF) {
            need = 2;
            if (b0 == 0xE0) lo = 0xA0;
            if (b0 == 0xED) hi = 0x9F;
        } else if (b0 >= 0xF0 && b0 <= 0xF4) {
            need = 3;
            if (b0 == 0xF0) lo = 0x90;
            if (b0 == 0xF4) hi = 0x8F;
        }
        size_t j = i + 1;
        size_t seen = 0;
        while (seen < need && j < bytes.size()) {
            const auto b = static_cast<uint8_t>(bytes[j]);
            if (b < lo || b > hi) break;
            lo = 0x80;
            hi = 0xBF;
            ++seen;
            ++j;
        }
        if (need != 0 && seen == need) {
            out.append(bytes.substr(i, j - i));
        } else {
            out.append("\xEF\xBF\xBD");
        }
        i = j;
    }
    return out;
}

std::string percent_decode_lossy(std::string_view text) {
    std::string raw;
    raw.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 && hex_value(text[i + 2]) >= 0) {
            raw.push_back(static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2])));
            i += 2;
        } else {
            raw.push_back(text[i]);
        }
    }
    return utf8_lossy(raw);
}

}  // namespace quelvar::ui
