/*
 * Appends JSON pieces to a caller's string: quoted text, floating numbers and a month member.
 * Strings are copied in runs between the bytes that a table built at compile time marks for
 * escaping. Doubles are split into digits and an exponent, from which one of four layouts is
 * chosen.
 */
#include "backend/json/writer.hpp"

#include <cmath>
#include <cstring>

#include "backend/json/utf8.hpp"

namespace quelvar::json {
namespace {

// 0: copied as is; otherwise the character after the backslash ('u' for \u00xx).
struct EscapeTable {
    char code[256];
    constexpr EscapeTable() : code{} {
        for (int c = 0; c < 0x20; ++c) code[c] = 'u';
        // Set after the loop, which has already put 'u' on the five control characters among
        // these.
        code[static_cast<unsigned char>('\b')] = 'b';
        code[static_cast<unsigned char>('\t')] = 't';
        code[static_cast<unsigned char>('\n')] = 'n';
        code[static_cast<unsigned char>('\f')] = 'f';
        code[static_cast<unsigned char>('\r')] = 'r';
        code[static_cast<unsigned char>('"')] = '"';
        code[static_cast<unsigned char>('\\')] = '\\';
    }
};
constexpr EscapeTable kEscape;

}  // namespace

void write_string(std::string& out, std::string_view s) {
    out += '"';
    const char* p = s.data();
    const char* end = p + s.size();
    const char* run = p;
    while (p < end) {
        // Where char is signed, a UTF-8 byte such as 0xC3 would be a negative index without the
        // cast.
        char code = kEscape.code[static_cast<unsigned char>(*p)];
        if (!code) {
            ++p;
            continue;
        }
        // Flushes the plain bytes before the escape: for a"b, first a, then \", and the next run
        // starts at b.
        out.append(run, p);
        if (code == 'u') {
            append_unicode_escape(out, static_cast<unsigned char>(*p));
        } else {
            char esc[2] = {'\\', code};
            out.append(esc, 2);
        }
        run = ++p;
    }
    out.append(run, end);
    out += '"';
}

std::string format_f64(double v) {
    if (!std::isfinite(v)) return "null";
    // -0.0 equals 0, so only the sign bit tells them apart.
    if (v == 0) return std::signbit(v) ? "-0.0" : "0.0";
    // Shortest round-trip digits and decimal exponent, then laid out plainly
    // for moderate magnitudes and in exponent form otherwise.
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    std::string_view sci(buf, static_cast<size_t>(r.ptr - buf));
    std::string out;
    size_t pos = 0;
    if (sci[0] == '-') {
        out += '-';
        pos = 1;
    }
    size_t e = sci.find('e');
    std::string digits;
    for (size_t i = pos; i < e; ++i)
        if (sci[i] != '.') digits += sci[i];
    int exp10 = 0;
    // from_chars takes a minus but no plus, so a '+' is skipped: "e+02" gives 2, "e-07" gives -7.
    std::from_chars(sci.data() + e + (sci[e + 1] == '+' ? 2 : 1), sci.data() + sci.size(), exp10);
    int len = static_cast<int>(digits.size());
    int kk = exp10 + 1;  // position of the decimal point relative to the digits
    // 1.25e+02 has digits 125 and kk 3, giving "125.0"; 1e15 (kk 16) is still written out, 1e16
    // becomes "1e16".
    if (len <= kk && kk <= 16) {
        out += digits;
        out.append(static_cast<size_t>(kk - len), '0');
        out += ".0";
    } else if (0 < kk && kk <= 16) {
        // The point falls inside the digits: 125 with kk 2 gives "12.5".
        out.append(digits, 0, static_cast<size_t>(kk));
        out += '.';
        out.append(digits, static_cast<size_t>(kk));
    } else if (-5 < kk && kk <= 0) {
        // 5e-02 has kk -1, so one zero is added: "0.05". The smallest kk here is -4 (0.00001).
        out += "0.";
        out.append(static_cast<size_t>(-kk), '0');
        out += digits;
    } else {
        out += digits[0];
        if (len > 1) {
            out += '.';
            out.append(digits, 1);
        }
        out += 'e';
        out += std::to_string(kk - 1);
    }
    return out;
}

void write_f64(std::string& out, double v) { out += format_f64(v); }

void write_month_entry(ObjectWriter& object, uint8_t month) {
    // Shares `first` with ObjectWriter::key, so both can be mixed in one object and the commas
    // stay right.
    if (!object.first) object.out += ',';
    object.first = false;
    object.out += "\"month\":";
    write_u64(object.out, month);
}

}  // namespace quelvar::json
