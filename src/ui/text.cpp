/*
 * Decodes percent escapes into raw bytes in one left-to-right pass, then repairs the result as
 * UTF-8.
 */
#include "ui/text.hpp"

#include "backend/json/json.hpp"
#include "backend/text.hpp"

namespace quelvar::ui {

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
    // Repair waits for all bytes, since one character may span escapes: "%C3%B1" becomes two
    // bytes, then "ñ".
    return json::lossy_utf8(raw);
}

}  // namespace quelvar::ui
