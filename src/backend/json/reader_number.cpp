/*
 * Scans a number by the JSON grammar and converts it to the narrowest fitting kind: unsigned,
 * signed, then double. The scan gathers the integer digits as it goes and notes whether a
 * fraction, an exponent or an overflow rules out an integer. Only then is the same text given to
 * std::from_chars, whose range errors are split into too small, read as zero, and too large, a
 * failure.
 */
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "backend/json/reader.hpp"
#include "backend/json/writer.hpp"

namespace quelvar::json {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// True when a decimal number whose conversion fell out of range is too small
// (so it reads as zero) rather than too large.
bool underflows(std::string_view text) {
    // Expects text that scan_number has accepted, so an `e` is sure to be followed by a digit or
    // by a sign and a digit.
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
    // `0.00012e-400` gives -3 - 400 = -403, too small; `12e400` gives 2 + 400 = 402, too large.
    magnitude = int_digits > 0 ? int_digits : -frac_zeros;
    long long exp = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool neg = false;
        if (text[i] == '+' || text[i] == '-') neg = text[i++] == '-';
        // The cap keeps a very long exponent from overflowing the multiplication.
        for (; i < text.size(); ++i) exp = std::min<long long>(exp * 10 + (text[i] - '0'), 1LL << 40);
        if (neg) exp = -exp;
    }
    return magnitude + exp <= 0;
}
}  // namespace

std::string describe_number(const Number& n, bool masked) {
    switch (n.kind) {
        case Number::Kind::Unsigned: return "integer `" + (masked ? "***" : std::to_string(n.u)) + "`";
        case Number::Kind::Signed: return "integer `" + (masked ? "***" : std::to_string(n.i)) + "`";
        case Number::Kind::Float: return "floating point `" + (masked ? "***" : format_f64(n.d)) + "`";
    }
    return {};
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
    // A leading zero must stand alone: `01` is refused, while `0.5` and `0e1` go on below.
    if (first == '0') {
        if (p_ < end_ && is_digit(*p_)) return fail_peek("invalid number");
    } else if (first >= '1' && first <= '9') {
        sig = static_cast<uint64_t>(first - '0');
        while (p_ < end_ && is_digit(*p_)) {
            auto d = static_cast<uint64_t>(*p_ - '0');
            if (!overflow) {
                // Tested before multiplying, since the product itself could wrap.
                // 18446744073709551615 still fits; with a final 6 it overflows, and the remaining
                // digits are only stepped over.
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
        // `-0` becomes unsigned 0, so unsigned fields accept it too.
        if (!negative || sig == 0) {
            n.kind = Number::Kind::Unsigned;
            n.u = sig;
            return true;
        }
        // The extra one admits -9223372036854775808, whose magnitude has no positive int64_t.
        // Subtracting in unsigned arithmetic avoids a signed overflow. Anything lower falls
        // through and becomes a double.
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
        // An underflowing number keeps its sign as a signed zero.
        d = negative ? -0.0 : 0.0;
    } else if (r.ec != std::errc() || !std::isfinite(d)) {
        return fail("number out of range");
    }
    n.kind = Number::Kind::Float;
    n.d = d;
    return true;
}

}  // namespace quelvar::json
