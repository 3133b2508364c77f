/*
 * Walks the structure of JSON text and records failures, on top of the number and string scanners.
 * A container is read by entering it, consuming its bracket, then alternating next_element or
 * next_member with a value read until `more` turns false; the caller then consumes the closing
 * bracket and leaves. Failures return false after storing a message and a byte offset, and
 * take_error() turns the offset into line and column. A caller has to stop at the first false,
 * since neither the cursor nor the depth count is restored.
 */
#include "backend/json/reader.hpp"

#include <algorithm>

namespace quelvar::json {
namespace {

// How a found string is shown inside "invalid type" texts: quoted, with the
// quotation mark, backslash and controls escaped.
std::string quote_found(std::string_view s) {
    // The switch works on unsigned bytes so that those from 0x80 up don't count as controls; they
    // are copied as they are, which keeps UTF-8 sequences whole.
    std::string out = "\"";
    for (char ch : s) {
        unsigned char c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case 0: out += "\\0"; break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    static constexpr char hex[] = "0123456789abcdef";
                    out += "\\u{";
                    if (c >= 0x10) out += hex[c >> 4];
                    out += hex[c & 15];
                    out += '}';
                } else {
                    out += ch;
                }
        }
    }
    out += '"';
    return out;
}

// True when a decimal number whose conversion fell out of range is too small
}  // namespace

// The other failure helpers end here. A second failure overwrites the first, and the false result
// lets a caller fail and return in one statement. For Source::Value the position is dropped, so
// line and column stay 0.
bool Reader::fail_at(size_t offset, std::string message) {
    failed_ = true;
    error_offset_ = offset;
    error_message_ = std::move(message);
    if (source_ == Source::Value) placed_ = false;
    return false;
}

bool Reader::fail(std::string message) { return fail_at(static_cast<size_t>(p_ - begin_), std::move(message)); }

// Counts the byte under the cursor as well: in `[1 2]` the cursor stops on the 2 at offset 3, and
// the failure is placed at column 4. At the end of the text there is no such byte, so the count is
// held to the text's size.
bool Reader::fail_peek(std::string message) {
    size_t size = static_cast<size_t>(end_ - begin_);
    return fail_at(std::min(static_cast<size_t>(p_ - begin_) + 1, size), std::move(message));
}

bool Reader::fail_unplaced(std::string message) {
    fail(std::move(message));
    placed_ = false;
    return false;
}

Error Reader::take_error() {
    Error e;
    e.message = std::move(error_message_);
    if (placed_) {
        std::string_view consumed(begin_, error_offset_);
        e.line = 1 + static_cast<size_t>(std::count(consumed.begin(), consumed.end(), '\n'));
        size_t nl = consumed.rfind('\n');
        e.column = nl == std::string_view::npos ? consumed.size() : consumed.size() - nl - 1;
    }
    return e;
}

bool Reader::finish() {
    if (peek() != kEnd) return fail_peek("trailing characters");
    return true;
}

// The mismatching byte is consumed before it is compared, so the failure position includes it.
// What follows the literal is left for the next structural step or finish() to reject.
bool Reader::read_literal(std::string_view rest) {
    for (char expected : rest) {
        if (p_ == end_) return fail("EOF while parsing a value");
        if (*p_++ != expected) return fail("expected ident");
    }
    return true;
}

// The caller starts with `first` true and passes the same variable on each call. That is how `[]`
// is accepted while `[1,]` fails as a trailing comma. After `[` a comma is not caught here; it
// fails when the caller tries to read it as a value.
bool Reader::next_element(bool& first, bool& more) {
    int c = peek();
    if (c == ']') {
        more = false;
        return true;
    }
    if (first) {
        if (c == kEnd) return fail_peek("EOF while parsing a list");
        first = false;
        more = true;
        return true;
    }
    if (c == ',') {
        advance();
        c = peek();
        if (c == ']') return fail_peek("trailing comma");
        if (c == kEnd) return fail_eof_value();
        more = true;
        return true;
    }
    if (c == kEnd) return fail_peek("EOF while parsing a list");
    return fail_peek("expected `,` or `]`");
}

bool Reader::next_member(bool& first, bool& more) {
    int c = peek();
    if (c == '}') {
        more = false;
        return true;
    }
    if (c == kEnd) return fail_peek("EOF while parsing an object");
    if (first) {
        first = false;
    } else if (c == ',') {
        advance();
        c = peek();
    } else {
        return fail_peek("expected `,` or `}`");
    }
    // Reached both for the first member and after a comma. A closing brace can only be here after
    // a comma, because the one of an empty object was handled at the top.
    if (c == '"') {
        more = true;
        return true;
    }
    if (c == '}') return fail_peek("trailing comma");
    if (c == kEnd) return fail_eof_value();
    return fail_peek("key must be a string");
}

bool Reader::colon() {
    int c = peek();
    if (c == ':') {
        advance();
        return true;
    }
    if (c == kEnd) return fail_peek("EOF while parsing an object");
    return fail_peek("expected `:`");
}

// Recurses into arrays and objects without storing anything; enter() limits how deep that
// recursion can go.
bool Reader::skip_value() {
    int c = peek();
    switch (c) {
        case kEnd: return fail_eof_value();
        case 'n': advance(); return read_literal("ull");
        case 't': advance(); return read_literal("rue");
        case 'f': advance(); return read_literal("alse");
        case '"': return skip_string();
        case '[': {
            // Entered before the bracket is consumed, because a depth failure counts the byte
            // under the cursor.
            if (!enter()) return false;
            advance();
            bool first = true, more = true;
            while (true) {
                if (!next_element(first, more)) return false;
                if (!more) break;
                if (!skip_value()) return false;
            }
            advance();
            leave();
            return true;
        }
        case '{': {
            if (!enter()) return false;
            advance();
            bool first = true, more = true;
            while (true) {
                if (!next_member(first, more)) return false;
                if (!more) break;
                // next_member leaves the cursor on the opening quote, which is where skip_string
                // has to start.
                if (!skip_string() || !colon() || !skip_value()) return false;
            }
            advance();
            leave();
            return true;
        }
        default:
            if (c == '-' || (c >= '0' && c <= '9')) {
                Number ignored;
                // Without the check only the syntax counts: a skipped `1e999` passes in a reply
                // but is out of range in a page argument.
                return scan_number(ignored, checks_skipped_values_);
            }
            return fail_peek("expected value");
    }
}

// Scalars are consumed in order to describe them, so the failure is placed after the value:
// `"yes"` read as a u8 fails at column 5. For an array or object the cursor stays on the bracket,
// and the contents are not examined.
bool Reader::fail_invalid_type(std::string_view expected) {
    int c = peek();
    std::string found;
    switch (c) {
        case 'n':
            advance();
            // A misspelt literal has already recorded its own failure, which must not be replaced
            // by the type message.
            if (!read_literal("ull")) return false;
            found = "null";
            break;
        case 't':
            advance();
            if (!read_literal("rue")) return false;
            found = secret_ ? "boolean `***`" : "boolean `true`";
            break;
        case 'f':
            advance();
            if (!read_literal("alse")) return false;
            found = secret_ ? "boolean `***`" : "boolean `false`";
            break;
        case '"': {
            std::string s;
            if (!read_string(s)) return false;
            found = "string " + (secret_ ? std::string("\"***\"") : quote_found(s));
            break;
        }
        case '[': found = "sequence"; break;
        case '{': found = "map"; break;
        case kEnd: return fail_eof_value();
        default:
            if (c == '-' || (c >= '0' && c <= '9')) {
                Number n;
                if (!read_number(n)) return false;
                found = describe_number(n, secret_);
                break;
            }
            return fail_peek("expected value");
    }
    return fail("invalid type: " + found + ", expected " + std::string(expected));
}

// For an integer of the wrong size or sign, already consumed by the caller: 300 read as a u8 gives
// "invalid value: integer `300`, expected u8".
bool Reader::fail_invalid_value(const Number& n, std::string_view expected) {
    return fail("invalid value: " + describe_number(n, secret_) + ", expected " + std::string(expected));
}

bool Reader::fail_invalid_float(const Number& n, std::string_view expected) {
    return fail("invalid type: " + describe_number(n, secret_) + ", expected " + std::string(expected));
}


}  // namespace quelvar::json
