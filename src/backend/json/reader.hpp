#pragma once
// The pull reader under every decoder: a cursor over JSON text with the
// token readers and the failure texts (and positions) of this program.
#include <cstdint>
#include <string>
#include <string_view>

#include "backend/json/error.hpp"

namespace quelvar::json {

// Where the text comes from decides UTF-8 checking and a few failure texts.
enum class Source : uint8_t {
    Text,   // a reply already decoded as UTF-8
    Bytes,  // a reply's raw bytes: invalid UTF-8 in a string is a failure
    Value,  // a page argument: no positions; array surplus counted
};

struct Number {
    enum class Kind : uint8_t { Unsigned, Signed, Float } kind = Kind::Unsigned;
    uint64_t u = 0;
    int64_t i = 0;
    double d = 0;
};

// integer `3`, floating point `1.5`; with `masked`, integer `***`.
std::string describe_number(const Number& n, bool masked = false);

class Reader {
public:
    static constexpr int kEnd = -1;
    static constexpr int kMaxDepth = 128;  // the 128th open level is refused

    Reader(std::string_view text, Source source)
        : begin_(text.data()),
          p_(text.data()),
          end_(text.data() + text.size()),
          source_(source),
          checks_skipped_values_(source == Source::Value) {}

    Source source() const { return source_; }

    // Lenient reading, for members added beyond a record's own list: a null
    // list is empty, an integer may come as a text of digits or an integral
    // floating-point number, and a record's member keys may come in the other
    // case style (snake_case or camelCase).
    bool lenient() const { return lenient_; }
    void set_lenient() { lenient_ = true; }

    // Skipped values must still read as values (numbers in range, escapes
    // that name characters), as when the whole text is read as one value
    // first: page arguments, and the split of their object.
    void check_skipped_values() { checks_skipped_values_ = true; }

    // While a secret member's value is read, failure texts say what kind of
    // value was found but never the value itself.
    bool secret() const { return secret_; }
    void set_secret(bool secret) { secret_ = secret; }

    // Skips white space; the next byte (0-255) without consuming it, or kEnd.
    int peek() {
        while (p_ < end_) {
            unsigned char c = static_cast<unsigned char>(*p_);
            if (c != ' ' && c != '\n' && c != '\t' && c != '\r') return c;
            ++p_;
        }
        return kEnd;
    }
    void advance() { ++p_; }
    const char* cursor() const { return p_; }
    const char* end() const { return end_; }
    void set_cursor(const char* p) { p_ = p; }

    // With the cursor on '[' or '{' (not consumed).
    bool enter() {
        if (--depth_left_ == 0) return fail_peek("recursion limit exceeded");
        return true;
    }
    void leave() { ++depth_left_; }

    // Opens a list: the next value must be an array, which is entered and its
    // '[' consumed; anything else fails as "a sequence" was expected.
    bool open_sequence() {
        int c = peek();
        if (c != '[') {
            if (c == kEnd) return fail_eof_value();
            return fail_invalid_type("a sequence");
        }
        if (!enter()) return false;
        advance();
        return true;
    }

    // Token readers; the cursor is on the token's first byte.
    bool read_literal(std::string_view rest);  // first byte already consumed
    bool read_number(Number& n) { return scan_number(n, true); }
    bool read_string(std::string& out);
    // A member name; the view points into the text or into scratch space.
    bool read_key(std::string_view& key);
    bool skip_value();  // any well-formed value

    // Array and object steps after the opening bracket was consumed. `more`
    // false: the closing bracket is under the cursor (not consumed).
    bool next_element(bool& first, bool& more);
    // `more` true: the cursor is on the member name's opening quote.
    bool next_member(bool& first, bool& more);
    bool colon();

    // Failures: at the bytes consumed so far, or counting the byte under the cursor.
    bool fail(std::string message);
    bool fail_peek(std::string message);
    bool fail_unplaced(std::string message);  // no position (page arguments)
    // "invalid type: {found}, expected {expected}": reads the value under the
    // cursor to describe it (its own syntax faults take precedence).
    bool fail_invalid_type(std::string_view expected);
    bool fail_invalid_value(const Number& n, std::string_view expected);
    bool fail_invalid_float(const Number& n, std::string_view expected);
    // A read after EOF where a value should start.
    bool fail_eof_value() { return fail_peek("EOF while parsing a value"); }

    // Only white space may follow the value.
    bool finish();

    bool failed() const { return failed_; }
    Error take_error();

private:
    bool fail_at(size_t offset, std::string message);
    bool scan_number(Number& n, bool convert);
    bool read_escape(std::string& out);
    bool read_hex4(uint32_t& v);
    bool read_unicode_escape(uint32_t& cp);
    bool skip_string();

    const char* begin_;
    const char* p_;
    const char* end_;
    Source source_;
    int depth_left_ = kMaxDepth;
    bool failed_ = false;
    bool placed_ = true;
    bool lenient_ = false;
    bool secret_ = false;
    bool checks_skipped_values_;
    size_t error_offset_ = 0;
    std::string error_message_;
    std::string scratch_;
};

}  // namespace quelvar::json
