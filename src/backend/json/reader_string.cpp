/*
 * Reads, views or skips JSON strings, with the cursor on the opening quote. The three routes run
 * over plain bytes by table lookup and stop at a quote, a backslash or a byte that may not stand
 * unescaped. read_string decodes into the caller's string, read_key avoids the copy where it can,
 * and skip_string checks escapes without producing text. Raw-byte sources have strings and keys
 * checked as UTF-8 once they are complete.
 */
#include "backend/json/reader.hpp"
#include "backend/json/string_table.hpp"
#include "backend/json/utf8.hpp"
#include "backend/text.hpp"

namespace quelvar::json {
namespace {

// How a found string is shown inside "invalid type" texts: quoted, with the
}  // namespace

bool Reader::read_hex4(uint32_t& v) {
    // With fewer than four bytes left the cursor moves to the end, so the failure is placed there.
    if (end_ - p_ < 4) {
        p_ = end_;
        return fail("EOF while parsing a string");
    }
    const int value = hex4_value(std::string_view(p_, 4));
    p_ += 4;
    // On failure this holds a converted negative number, so v may be used only when the result is
    // true.
    v = static_cast<uint32_t>(value);
    return value >= 0 || fail("invalid escape");
}

// After "\u": one character, a surrogate pair taken whole; a surrogate
// without its partner names none.
bool Reader::read_unicode_escape(uint32_t& cp) {
    if (!read_hex4(cp)) return false;
    if (cp >= 0xDC00 && cp <= 0xDFFF) return fail("lone leading surrogate in hex escape");
    if (cp >= 0xD800 && cp <= 0xDBFF) {
        for (char expected : {'\\', 'u'}) {
            if (p_ == end_) return fail("EOF while parsing a string");
            if (*p_++ != expected) return fail("unexpected end of hex escape");
        }
        uint32_t low;
        if (!read_hex4(low)) return false;
        if (low < 0xDC00 || low > 0xDFFF) return fail("lone leading surrogate in hex escape");
        // Each half carries ten bits: D83D and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
    }
    return true;
}

bool Reader::read_escape(std::string& out) {
    if (p_ == end_) return fail("EOF while parsing a string");
    const char c = *p_++;
    if (c == 'u') {
        uint32_t cp;
        if (!read_unicode_escape(cp)) return false;
        append_utf8(out, cp);
        return true;
    }
    const int plain = escaped_char(c);
    if (plain < 0) return fail("invalid escape");
    out += static_cast<char>(plain);
    return true;
}

bool Reader::read_string(std::string& out) {
    out.clear();
    ++p_;  // opening quote
    // Start of the plain bytes not yet copied. They are appended in one piece at a quote or
    // backslash, and the run restarts after the escape.
    const char* run = p_;
    for (;;) {
        while (p_ < end_ && kPlain.plain[static_cast<unsigned char>(*p_)]) ++p_;
        if (p_ == end_) return fail("EOF while parsing a string");
        char c = *p_;
        if (c == '"') {
            out.append(run, p_);
            ++p_;
            // Runs after the closing quote is consumed, so the failure is placed behind the string
            // and not at the bad byte.
            if (source_ == Source::Bytes && !is_valid_utf8(out)) return fail("invalid unicode code point");
            return true;
        }
        if (c == '\\') {
            out.append(run, p_);
            ++p_;
            if (!read_escape(out)) return false;
            run = p_;
            continue;
        }
        // Consumed first so that the failure position counts the offending byte.
        ++p_;
        return fail("control character (\\u0000-\\u001F) found while parsing a string");
    }
}

bool Reader::read_key(std::string_view& key) {
    const char* start = p_ + 1;
    const char* q = start;
    while (q < end_ && kPlain.plain[static_cast<unsigned char>(*q)]) ++q;
    // A key without escapes is returned as a view of the source text, with nothing copied.
    if (q < end_ && *q == '"') {
        key = std::string_view(start, static_cast<size_t>(q - start));
        p_ = q + 1;
        if (source_ == Source::Bytes && !is_valid_utf8(key)) return fail("invalid unicode code point");
        return true;
    }
    // p_ has not moved yet, so the key is read again from its opening quote. The view into
    // scratch_ lasts until another key takes this path, so use it before reading the next one.
    if (!read_string(scratch_)) return false;
    key = scratch_;
    return true;
}

// The bytes passed over are neither decoded nor checked as UTF-8.
bool Reader::skip_string() {
    ++p_;
    for (;;) {
        while (p_ < end_ && kPlain.plain[static_cast<unsigned char>(*p_)]) ++p_;
        if (p_ == end_) return fail("EOF while parsing a string");
        char c = *p_++;
        if (c == '"') return true;
        if (c == '\\') {
            if (p_ == end_) return fail("EOF while parsing a string");
            char e = *p_++;
            if (e == 'u') {
                // A skipped member of a reply may hold any four hex digits;
                // where the text counts as one value read whole, it may not.
                uint32_t ignored;
                if (!(checks_skipped_values_ ? read_unicode_escape(ignored) : read_hex4(ignored))) return false;
            } else if (e != '"' && e != '\\' && e != '/' && e != 'b' && e != 'f' && e != 'n' && e != 'r' &&
                       e != 't') {
                return fail("invalid escape");
            }
            continue;
        }
        return fail("control character (\\u0000-\\u001F) found while parsing a string");
    }
}

}  // namespace quelvar::json
