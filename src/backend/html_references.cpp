/*
 * Decodes the HTML character reference at one place in a text and appends what it stands for as
 * UTF-8. A "&#" goes to the numeric reader; anything else is looked up by binary search in a table
 * that must be sorted by byte order, first whole with its semicolon, then by ever shorter
 * prefixes. A result of 0 means that nothing was appended.
 */
#include "backend/html_references.hpp"

#include <algorithm>
#include <cstring>

#include "backend/json/utf8.hpp"
#include "backend/text.hpp"

namespace quelvar::backend {
namespace {

// The longest name in the table.
constexpr std::size_t kLongestName = 31;
// Names read without their semicolon are at most this long.
constexpr std::size_t kLongestBare = 6;

bool is_alnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

const HtmlReference* find_name(std::string_view name) {
    const HtmlReference* first = kHtmlReferences;
    const HtmlReference* last = kHtmlReferences + kHtmlReferenceCount;
    const HtmlReference* at = std::lower_bound(first, last, name, [](const HtmlReference& r, std::string_view n) {
        return std::string_view(r.name) < n;
    });
    return at != last && std::string_view(at->name) == name ? at : nullptr;
}

// What HTML reads for a number: the Windows-1252 characters for 0x80-0x9F,
// U+FFFD for 0, surrogates and values past U+10FFFF.
char32_t numbered(std::uint64_t v) {
    static constexpr char32_t kWindows1252[32] = {
        0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x8D,   0x017D, 0x8F,   0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
    if (v == 0 || v > 0x10FFFF || (v >= 0xD800 && v < 0xE000)) return 0xFFFD;
    if (v >= 0x80 && v < 0xA0) return kWindows1252[v - 0x80];
    return static_cast<char32_t>(v);
}

// Reads "&#x27;" by skipping three characters, gathering 0x27 and taking the semicolon: the length
// is 6.
std::size_t number_at(std::string_view text, std::size_t i, std::size_t end, std::string& out) {
    std::size_t k = i + 2;
    const bool hex = k < end && (text[k] == 'x' || text[k] == 'X');
    if (hex) ++k;
    const std::size_t digits = k;
    std::uint64_t v = 0;
    for (; k < end; ++k) {
        const int d = hex ? hex_value(text[k]) : (text[k] >= '0' && text[k] <= '9' ? text[k] - '0' : -1);
        if (d < 0) break;
        // Held at 0x110000, one past the last code point, so that a long run of digits cannot
        // overflow and still reads as U+FFFD.
        v = std::min<std::uint64_t>(v * (hex ? 16 : 10) + static_cast<unsigned>(d), 0x110000);
    }
    if (k == digits) return 0;
    if (k < end && text[k] == ';') ++k;
    json::append_utf8(out, numbered(v));
    return k - i;
}

}  // namespace

// `i` must lie inside the text and `end` not past its size, as text[i] is read before any test.
std::size_t html_reference_at(std::string_view text, std::size_t i, std::size_t end, std::string& out) {
    if (text[i] != '&' || i + 1 >= end) return 0;
    if (text[i + 1] == '#') return number_at(text, i, end, out);
    std::size_t run = 0;
    while (run < kLongestName && i + 1 + run < end && is_alnum(text[i + 1 + run])) ++run;
    if (run == 0) return 0;
    const HtmlReference* found = nullptr;
    std::size_t length = 0;
    if (i + 1 + run < end && text[i + 1 + run] == ';') {
        found = find_name(text.substr(i + 1, run));
        // Counts the ampersand and the semicolon: "&amp;" has a run of 3 and a length of 5.
        length = run + 2;
    }
    // Else the longest name that HTML reads without a semicolon.
    for (std::size_t n = std::min(run, kLongestBare); found == nullptr && n >= 2; --n) {
        // In "&ntildeo" the run is 7, so the search starts at 6 letters, finds "ntilde" and gives
        // a length of 7. A name that is not `bare` is passed over.
        const HtmlReference* r = find_name(text.substr(i + 1, n));
        if (r != nullptr && r->bare) {
            found = r;
            length = n + 1;
        }
    }
    if (found == nullptr) return 0;
    json::append_utf8(out, found->first);
    if (found->second != 0) json::append_utf8(out, found->second);
    return length;
}

}  // namespace quelvar::backend
