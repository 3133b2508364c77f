#pragma once
// Compact JSON output primitives shared by the value, record and byte writers.
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

namespace quelvar::json {

// Quotation mark and reverse solidus escaped, controls below 0x20 as the short
// escapes or \u00xx; everything else (including "/", 0x7F and UTF-8) as is.
void write_string(std::string& out, std::string_view s);

inline void write_u64(std::string& out, uint64_t v) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

inline void write_i64(std::string& out, int64_t v) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

// Shortest text that reads back as the same double, always in floating form
// ("1.0", "1.5", "1e300"); a non-finite number is written as null.
void write_f64(std::string& out, double v);
std::string format_f64(double v);

// The object being written, for writer steps that append one member.
struct ObjectWriter {
    std::string& out;
    bool first = true;

    void key(std::string_view k) {
        if (!first) out += ',';
        first = false;
        write_string(out, k);
        out += ':';
    }
};

// Appends the member "month" in decimal; no range is checked.
void write_month_entry(ObjectWriter& object, uint8_t month);

}  // namespace quelvar::json
