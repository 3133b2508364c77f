#pragma once
// How each supported C++ type is read from the pull reader and written as
// compact JSON. Records are added in record.hpp.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "backend/json/reader.hpp"
#include "backend/json/value.hpp"
#include "backend/json/writer.hpp"

namespace quelvar::json {

// Writes null; reads only null.
struct Null {
    friend bool operator==(Null, Null) { return true; }
};

// Byte content: a JSON array of integers 0-255, one per byte.
using Bytes = std::vector<uint8_t>;

template <class T, class Enable = void>
struct Codec;  // no JSON form for this type

template <>
struct Codec<bool> {
    static bool read(Reader& r, bool& out) {
        int c = r.peek();
        if (c == 't' || c == 'f') {
            r.advance();
            out = c == 't';
            return r.read_literal(out ? std::string_view("rue") : std::string_view("alse"));
        }
        if (c == Reader::kEnd) return r.fail_eof_value();
        return r.fail_invalid_type("a boolean");
    }
    static void write(std::string& out, bool v) { out += v ? "true" : "false"; }
};

template <class I>
constexpr std::string_view integer_name() {
    if constexpr (std::is_same_v<I, uint8_t>) return "u8";
    else if constexpr (std::is_same_v<I, uint16_t>) return "u16";
    else if constexpr (std::is_same_v<I, uint32_t>) return "u32";
    else if constexpr (std::is_same_v<I, uint64_t>) return "u64";
    else if constexpr (std::is_same_v<I, int64_t>) return "i64";
    else if constexpr (std::is_same_v<I, int32_t>) return "i32";
    else static_assert(sizeof(I) == 0, "unsupported integer type");
}

template <class I>
struct Codec<I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool> && !std::is_same_v<I, char>>> {
    static bool read(Reader& r, I& out) {
        int c = r.peek();
        if (c == '-' || (c >= '0' && c <= '9')) {
            Number n;
            if (!r.read_number(n)) return false;
            switch (n.kind) {
                case Number::Kind::Unsigned:
                    if (n.u > static_cast<uint64_t>(std::numeric_limits<I>::max()))
                        return r.fail_invalid_value(n, integer_name<I>());
                    out = static_cast<I>(n.u);
                    return true;
                case Number::Kind::Signed:
                    if constexpr (std::is_unsigned_v<I>) {
                        return r.fail_invalid_value(n, integer_name<I>());
                    } else {
                        if (n.i < static_cast<int64_t>(std::numeric_limits<I>::min()))
                            return r.fail_invalid_value(n, integer_name<I>());
                        out = static_cast<I>(n.i);
                        return true;
                    }
                case Number::Kind::Float:
                    if (r.lenient() && integral_in_range(n.d, out)) return true;
                    return r.fail_invalid_float(n, integer_name<I>());
            }
        }
        if (c == '"' && r.lenient()) {
            std::string text;
            if (!r.read_string(text)) return false;
            if (digits_in_range(text, out)) return true;
            return r.fail("invalid digits");
        }
        if (c == Reader::kEnd) return r.fail_eof_value();
        return r.fail_invalid_type(integer_name<I>());
    }
    static bool integral_in_range(double d, I& out) {
        // Both bounds are powers of two, exact as doubles.
        const double top = std::ldexp(1.0, std::numeric_limits<I>::digits);
        const double bottom = std::is_signed_v<I> ? -top : 0.0;
        if (!(d >= bottom && d < top) || std::trunc(d) != d) return false;
        out = static_cast<I>(d);
        return true;
    }
    static bool digits_in_range(std::string_view text, I& out) {
        if (text.empty()) return false;
        uint64_t v = 0;
        for (char ch : text) {
            if (ch < '0' || ch > '9') return false;
            auto d = static_cast<uint64_t>(ch - '0');
            if (v > (std::numeric_limits<uint64_t>::max() - d) / 10) return false;
            v = v * 10 + d;
        }
        if (v > static_cast<uint64_t>(std::numeric_limits<I>::max())) return false;
        out = static_cast<I>(v);
        return true;
    }
    static void write(std::string& out, I v) {
        if constexpr (std::is_unsigned_v<I>)
            write_u64(out, v);
        else
            write_i64(out, v);
    }
};

// Any number, integer or floating point; written in floating form.
template <>
struct Codec<double> {
    static bool read(Reader& r, double& out) {
        int c = r.peek();
        if (c == '-' || (c >= '0' && c <= '9')) {
            Number n;
            if (!r.read_number(n)) return false;
            switch (n.kind) {
                case Number::Kind::Unsigned: out = static_cast<double>(n.u); break;
                case Number::Kind::Signed: out = static_cast<double>(n.i); break;
                case Number::Kind::Float: out = n.d; break;
            }
            return true;
        }
        if (c == Reader::kEnd) return r.fail_eof_value();
        return r.fail_invalid_type("f64");
    }
    static void write(std::string& out, double v) { write_f64(out, v); }
};

template <>
struct Codec<std::string> {
    static bool read(Reader& r, std::string& out) {
        int c = r.peek();
        if (c == '"') return r.read_string(out);
        if (c == Reader::kEnd) return r.fail_eof_value();
        return r.fail_invalid_type("a string");
    }
    static void write(std::string& out, const std::string& v) { write_string(out, v); }
};

template <>
struct Codec<Null> {
    static bool read(Reader& r, Null&) {
        int c = r.peek();
        if (c == 'n') {
            r.advance();
            return r.read_literal("ull");
        }
        if (c == Reader::kEnd) return r.fail_eof_value();
        return r.fail_invalid_type("unit");
    }
    static void write(std::string& out, Null) { out += "null"; }
};

template <class U>
struct Codec<std::optional<U>> {
    static bool read(Reader& r, std::optional<U>& out) {
        int c = r.peek();
        if (c == 'n') {
            r.advance();
            out.reset();
            return r.read_literal("ull");
        }
        if (c == Reader::kEnd) return r.fail_eof_value();
        return Codec<U>::read(r, out.emplace());
    }
    static void write(std::string& out, const std::optional<U>& v) {
        if (v)
            Codec<U>::write(out, *v);
        else
            out += "null";
    }
};

template <class U>
struct Codec<std::vector<U>, std::enable_if_t<!std::is_same_v<U, uint8_t>>> {
    static bool read(Reader& r, std::vector<U>& out) {
        out.clear();
        if (r.lenient() && r.peek() == 'n') {
            r.advance();
            return r.read_literal("ull");
        }
        if (!r.open_sequence()) return false;
        bool first = true, more = true;
        while (true) {
            if (!r.next_element(first, more)) return false;
            if (!more) break;
            if (!Codec<U>::read(r, out.emplace_back())) return false;
        }
        r.advance();
        r.leave();
        return true;
    }
    static void write(std::string& out, const std::vector<U>& v) {
        out += '[';
        for (size_t i = 0; i < v.size(); ++i) {
            if (i) out += ',';
            Codec<U>::write(out, v[i]);
        }
        out += ']';
    }
};

// Byte content goes straight between the text and the bytes.
bool read_bytes(Reader& r, Bytes& out);
void write_bytes(std::string& out, const Bytes& v);
// Each byte's decimal text followed by a comma, and the length of all that.
std::size_t byte_texts_size(std::span<const uint8_t> bytes);
void append_byte_texts(std::string& out, std::span<const uint8_t> bytes);

template <>
struct Codec<Bytes> {
    static bool read(Reader& r, Bytes& out) { return read_bytes(r, out); }
    static void write(std::string& out, const Bytes& v) { write_bytes(out, v); }
};

bool read_value(Reader& r, Value& out);

// A free JSON value kept as the compact text the page gets, never built into
// a tree: read and checked as a Value is, and written as write_value writes
// one (object members in ascending key order, of a key given twice the last,
// numbers in the integer or floating form they were read in). Arrays and
// scalars go straight into the text; only the members of the objects being
// read wait to be put in order, so a large value costs a few times its text.
struct ValueText {
    std::string text;
    bool operator==(const ValueText&) const = default;
};

bool read_value_text(Reader& r, std::string& out);

template <>
struct Codec<ValueText> {
    static bool read(Reader& r, ValueText& out) { return read_value_text(r, out.text); }
    static void write(std::string& out, const ValueText& v) { out += v.text; }
};

template <>
struct Codec<Value> {
    static bool read(Reader& r, Value& out) { return read_value(r, out); }
    static void write(std::string& out, const Value& v) { write_value(out, v); }
};

}  // namespace quelvar::json
