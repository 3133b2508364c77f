/*
 * Reads and writes a byte vector as a JSON array of decimal numbers, with a fast path each way.
 * Reading scans plain numbers straight from the text, hands one element to the reader's general
 * steps when it meets something else, then tries the fast scan again. Writing copies ready-made
 * texts from a table built at compile time.
 */
#include <cstring>

#include "backend/json/codec.hpp"

namespace quelvar::json {
namespace {

// "0," .. "255," with their lengths, copied four bytes at a time.
struct ByteTexts {
    // "255," fills all four places; a shorter entry such as "7," ends in zeros that its len of 2
    // leaves out.
    char text[256][4];
    uint8_t len[256];
    constexpr ByteTexts() : text{}, len{} {
        for (int b = 0; b < 256; ++b) {
            int n = 0;
            if (b >= 100) text[b][n++] = static_cast<char>('0' + b / 100);
            if (b >= 10) text[b][n++] = static_cast<char>('0' + b / 10 % 10);
            text[b][n++] = static_cast<char>('0' + b % 10);
            text[b][n] = ',';
            len[b] = static_cast<uint8_t>(n + 1);
        }
    }
};
constexpr ByteTexts kByteTexts;

bool digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool read_bytes(Reader& r, Bytes& out) {
    if (!r.open_sequence()) return false;
    out.clear();
    bool first = true, more = true;
    const char* end = r.end();
    while (true) {
        // Tight runs of plain numbers ("1,2,3") are taken here; anything else
        // (white space, faults) goes through the general steps below.
        const char* p = r.cursor();
        while (true) {
            // q runs ahead and p follows only once a whole number is accepted, so a break leaves
            // the cursor before the element's comma or first digit and the general steps see it
            // from its start.
            const char* q = p;
            if (!first) {
                if (q == end || *q != ',') break;
                ++q;
            }
            if (q == end || !digit(*q)) break;
            unsigned v = static_cast<unsigned>(*q++ - '0');
            if (q < end && digit(*q)) {
                if (v == 0) break;
                v = v * 10 + static_cast<unsigned>(*q++ - '0');
                if (q < end && digit(*q)) {
                    v = v * 10 + static_cast<unsigned>(*q++ - '0');
                    if (q < end && digit(*q)) break;
                }
            }
            // 256, 1.5 and 1e2 are not taken here, just as 07 and 1234 were turned away above; the
            // general steps decide on them.
            if (v > 255 || (q < end && (*q == '.' || *q == 'e' || *q == 'E'))) break;
            out.push_back(static_cast<uint8_t>(v));
            // Shared with next_element, which thus knows whether an element has gone before.
            first = false;
            p = q;
        }
        r.set_cursor(p);
        if (!r.next_element(first, more)) return false;
        if (!more) break;
        uint8_t b = 0;
        if (!Codec<uint8_t>::read(r, b)) return false;
        out.push_back(b);
    }
    r.advance();
    r.leave();
    return true;
}

std::size_t byte_texts_size(std::span<const uint8_t> bytes) {
    std::size_t total = 0;
    for (uint8_t b : bytes) total += kByteTexts.len[b];
    return total;
}

void append_byte_texts(std::string& out, std::span<const uint8_t> bytes) {
    const std::size_t total = byte_texts_size(bytes);
    const std::size_t start = out.size();
    // Three bytes of slack let every copy move four bytes.
    out.resize(start + total + 3);
    char* dst = out.data() + start;
    for (uint8_t b : bytes) {
        std::memcpy(dst, kByteTexts.text[b], 4);
        // Advances by the real length, so the next copy overwrites the padding: 7 then 12 gives
        // "7,12,".
        dst += kByteTexts.len[b];
    }
    out.resize(start + total);
}

void write_bytes(std::string& out, const Bytes& v) {
    // Without a byte there is no last comma, and the final step would overwrite the opening
    // bracket.
    if (v.empty()) {
        out += "[]";
        return;
    }
    out += '[';
    append_byte_texts(out, v);
    out.back() = ']';  // the last comma
}

}  // namespace quelvar::json
