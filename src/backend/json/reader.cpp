#include "backend/json/reader.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "backend/json/utf8.hpp"
#include "backend/json/writer.hpp"

namespace quelvar::json {
namespace {

// Bytes that a string may hold as they are (not '"', '\\' or a control).
struct PlainTable {
    bool plain[256];
    constexpr PlainTable() : plain{} {
        for (int c = 0x20; c < 256; ++c) plain[c] = c != '"' && c != '\\';
    }
};
constexpr PlainTable kPlain;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

void append_utf8(std::string& out, uint32_t cp) {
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

// How a found string is shown inside "invalid type" texts: quoted, with the
// quotation mark, backslash and controls escaped.
std::string quote_found(std::string_view s) {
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
// (so it reads as zero) rather than too large.
bool underflows(std::string_view text) {
    size_t i = text[0] == '-' ? 1 : 0;
    long long magnitude = 0;  // decimal exponent of the first significant digit, roughly
    bool seen = false;
    long long int_digits = 0, frac_zeros = 0;
    for (; i < text.size() && is_digit(text[i]); ++i) {
        if (text[i] != '0' || seen) {
            seen = true;
            ++int_digits;
        }
    }
    if (i < text.size() && text[i] == '.') {
        for (++i; i < text.size() && is_digit(text[i]); ++i) {
            if (!seen && text[i] == '0')
                ++frac_zeros;
            else
                seen = true;
        }
    }
    magnitude = int_digits > 0 ? int_digits : -frac_zeros;
    long long exp = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool neg = false;
        if (text[i] == '+' || text[i] == '-') neg = text[i++] == '-';
        for (; i < text.size(); ++i) exp = std::min<long long>(exp * 10 + (text[i] - '0'), 1LL << 40);
        if (neg) exp = -exp;
    }
    return magnitude + exp <= 0;
}

}  // namespace

std::string describe_number(const Number& n) {
    switch (n.kind) {
        case Number::Kind::Unsigned: return "integer `" + std::to_string(n.u) + "`";
        case Number::Kind::Signed: return "integer `" + std::to_string(n.i) + "`";
        case Number::Kind::Float: return "floating point `" + format_f64(n.d) + "`";
    }
    return {};
}

bool Reader::fail_at(size_t offset, std::string message) {
    failed_ = true;
    error_offset_ = offset;
    error_message_ = std::move(message);
    if (source_ == Source::Value) placed_ = false;
    return false;
}

bool Reader::fail(std::string message) { return fail_at(static_cast<size_t>(p_ - begin_), std::move(message)); }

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

bool Reader::read_literal(std::string_view rest) {
    for (char expected : rest) {
        if (p_ == end_) return fail("EOF while parsing a value");
        if (*p_++ != expected) return fail("expected ident");
    }
    return true;
}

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

bool Reader::scan_number(Number& n, bool convert) {
    const char* start = p_;
    bool negative = false;
    if (*p_ == '-') {
        negative = true;
        ++p_;
    }
    if (p_ == end_) return fail("EOF while parsing a value");
    char first = *p_++;
    uint64_t sig = 0;
    bool overflow = false;
    if (first == '0') {
        if (p_ < end_ && is_digit(*p_)) return fail_peek("invalid number");
    } else if (first >= '1' && first <= '9') {
        sig = static_cast<uint64_t>(first - '0');
        while (p_ < end_ && is_digit(*p_)) {
            auto d = static_cast<uint64_t>(*p_ - '0');
            if (!overflow) {
                if (sig > (std::numeric_limits<uint64_t>::max() - d) / 10)
                    overflow = true;
                else
                    sig = sig * 10 + d;
            }
            ++p_;
        }
    } else {
        return fail("invalid number");
    }
    bool is_float = overflow;
    if (p_ < end_ && *p_ == '.') {
        ++p_;
        if (p_ == end_) return fail_peek("EOF while parsing a value");
        if (!is_digit(*p_)) return fail_peek("invalid number");
        while (p_ < end_ && is_digit(*p_)) ++p_;
        is_float = true;
    }
    if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
        ++p_;
        if (p_ < end_ && (*p_ == '+' || *p_ == '-')) ++p_;
        if (p_ == end_) return fail("EOF while parsing a value");
        if (!is_digit(*p_++)) return fail("invalid number");
        while (p_ < end_ && is_digit(*p_)) ++p_;
        is_float = true;
    }
    if (!convert) return true;
    if (!is_float) {
        if (!negative || sig == 0) {
            n.kind = Number::Kind::Unsigned;
            n.u = sig;
            return true;
        }
        if (sig <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) + 1) {
            n.kind = Number::Kind::Signed;
            n.i = static_cast<int64_t>(0 - sig);
            return true;
        }
    }
    double d = 0;
    auto r = std::from_chars(start, p_, d);
    if (r.ec == std::errc::result_out_of_range) {
        std::string_view text(start, static_cast<size_t>(p_ - start));
        if (!underflows(text)) return fail("number out of range");
        d = negative ? -0.0 : 0.0;
    } else if (r.ec != std::errc() || !std::isfinite(d)) {
        return fail("number out of range");
    }
    n.kind = Number::Kind::Float;
    n.d = d;
    return true;
}

bool Reader::read_hex4(uint32_t& v) {
    if (end_ - p_ < 4) {
        p_ = end_;
        return fail("EOF while parsing a string");
    }
    v = 0;
    bool valid = true;
    for (int k = 0; k < 4; ++k) {
        int h = hex_value(*p_++);
        valid = valid && h >= 0;
        v = v * 16 + static_cast<uint32_t>(h);
    }
    return valid || fail("invalid escape");
}

bool Reader::read_escape(std::string& out) {
    if (p_ == end_) return fail("EOF while parsing a string");
    char c = *p_++;
    switch (c) {
        case '"': out += '"'; return true;
        case '\\': out += '\\'; return true;
        case '/': out += '/'; return true;
        case 'b': out += '\b'; return true;
        case 'f': out += '\f'; return true;
        case 'n': out += '\n'; return true;
        case 'r': out += '\r'; return true;
        case 't': out += '\t'; return true;
        case 'u': {
            uint32_t cp;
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
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            }
            append_utf8(out, cp);
            return true;
        }
        default: return fail("invalid escape");
    }
}

bool Reader::read_string(std::string& out) {
    out.clear();
    ++p_;  // opening quote
    const char* run = p_;
    for (;;) {
        while (p_ < end_ && kPlain.plain[static_cast<unsigned char>(*p_)]) ++p_;
        if (p_ == end_) return fail("EOF while parsing a string");
        char c = *p_;
        if (c == '"') {
            out.append(run, p_);
            ++p_;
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
        ++p_;
        return fail("control character (\\u0000-\\u001F) found while parsing a string");
    }
}

bool Reader::read_key(std::string_view& key) {
    const char* start = p_ + 1;
    const char* q = start;
    while (q < end_ && kPlain.plain[static_cast<unsigned char>(*q)]) ++q;
    if (q < end_ && *q == '"') {
        key = std::string_view(start, static_cast<size_t>(q - start));
        p_ = q + 1;
        if (source_ == Source::Bytes && !is_valid_utf8(key)) return fail("invalid unicode code point");
        return true;
    }
    if (!read_string(scratch_)) return false;
    key = scratch_;
    return true;
}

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
                uint32_t ignored;
                if (!read_hex4(ignored)) return false;
            } else if (e != '"' && e != '\\' && e != '/' && e != 'b' && e != 'f' && e != 'n' && e != 'r' &&
                       e != 't') {
                return fail("invalid escape");
            }
            continue;
        }
        return fail("control character (\\u0000-\\u001F) found while parsing a string");
    }
}

bool Reader::skip_value() {
    int c = peek();
    switch (c) {
        case kEnd: return fail_eof_value();
        case 'n': advance(); return read_literal("ull");
        case 't': advance(); return read_literal("rue");
        case 'f': advance(); return read_literal("alse");
        case '"': return skip_string();
        case '[': {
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
                if (!skip_string() || !colon() || !skip_value()) return false;
            }
            advance();
            leave();
            return true;
        }
        default:
            if (c == '-' || (c >= '0' && c <= '9')) {
                Number ignored;
                return scan_number(ignored, false);
            }
            return fail_peek("expected value");
    }
}

bool Reader::fail_invalid_type(std::string_view expected) {
    int c = peek();
    std::string found;
    switch (c) {
        case 'n':
            advance();
            if (!read_literal("ull")) return false;
            found = "null";
            break;
        case 't':
            advance();
            if (!read_literal("rue")) return false;
            found = "boolean `true`";
            break;
        case 'f':
            advance();
            if (!read_literal("alse")) return false;
            found = "boolean `false`";
            break;
        case '"': {
            std::string s;
            if (!read_string(s)) return false;
            found = "string " + quote_found(s);
            break;
        }
        case '[': found = "sequence"; break;
        case '{': found = "map"; break;
        case kEnd: return fail_eof_value();
        default:
            if (c == '-' || (c >= '0' && c <= '9')) {
                Number n;
                if (!read_number(n)) return false;
                found = describe_number(n);
                break;
            }
            return fail_peek("expected value");
    }
    return fail("invalid type: " + found + ", expected " + std::string(expected));
}

bool Reader::fail_invalid_value(const Number& n, std::string_view expected) {
    return fail("invalid value: " + describe_number(n) + ", expected " + std::string(expected));
}

bool Reader::fail_invalid_float(const Number& n, std::string_view expected) {
    return fail("invalid type: " + describe_number(n) + ", expected " + std::string(expected));
}

}  // namespace quelvar::json
