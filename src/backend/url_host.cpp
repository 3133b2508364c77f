/*
 * Turns the host part of a URL into its one serialised form, or into a description of the fault.
 * parse_host picks the path: brackets lead to the IPv6 parser and writer, an opaque host is only
 * checked and escaped, and anything else is percent-decoded, converted by ICU, checked for
 * forbidden characters and, when its last label is a number, read as IPv4. Addresses pass between
 * parser and writer as plain numbers, so different spellings of one address come out the same.
 */
#include "backend/url_host.hpp"

#include <unicode/uidna.h>

#include <cstdio>
#include <vector>

#include "backend/text.hpp"
#include "backend/url_encode.hpp"

namespace quelvar::url_detail {
namespace {

constexpr const char* kInvalidIpv4 = "invalid IPv4 address";
constexpr const char* kInvalidIpv6 = "invalid IPv6 address";

std::vector<std::string_view> split_dots(std::string_view s) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (;;) {
        size_t dot = s.find('.', start);
        if (dot == std::string_view::npos) {
            parts.push_back(s.substr(start));
            return parts;
        }
        parts.push_back(s.substr(start, dot - start));
        start = dot + 1;
    }
}

// One part of an IPv4 address: decimal, "0x" hexadecimal or "0" octal.
// Values beyond 32 bits saturate; the caller refuses them anyway.
std::optional<uint64_t> parse_ipv4_number(std::string_view s) {
    if (s.empty()) return std::nullopt;
    unsigned radix = 10;
    // The prefix sets the radix: "0x7f" is 127, "010" is 8 and "09" is refused. A bare "0x" leaves
    // no digits and counts as 0.
    if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        s.remove_prefix(2);
        radix = 16;
    } else if (s.size() >= 2 && s[0] == '0') {
        s.remove_prefix(1);
        radix = 8;
    }
    uint64_t value = 0;
    for (char c : s) {
        unsigned digit;
        if (c >= '0' && c <= '9') digit = unsigned(c - '0');
        else if (c >= 'a' && c <= 'f') digit = unsigned(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F') digit = unsigned(c - 'A' + 10);
        else return std::nullopt;
        if (digit >= radix) return std::nullopt;
        if (value <= (uint64_t(1) << 40)) value = value * radix + digit;
    }
    return value;
}

// Decides whether a host must be an IPv4 address. One trailing dot is ignored, so "1.2.3.4."
// counts.
bool ends_in_a_number(std::string_view s) {
    auto parts = split_dots(s);
    if (parts.back().empty()) {
        if (parts.size() == 1) return false;
        parts.pop_back();
    }
    std::string_view last = parts.back();
    // Digits alone are enough, even when they make no valid number: "a.09" is sent to parse_ipv4
    // and refused there instead of passing as a domain.
    if (!last.empty() && last.find_first_not_of("0123456789") == std::string_view::npos) return true;
    return parse_ipv4_number(last).has_value();
}

bool is_forbidden_host_char(unsigned char c) {
    switch (c) {
        case 0x00: case 0x09: case 0x0A: case 0x0D: case ' ': case '#': case '/': case ':':
        case '<': case '>': case '?': case '@': case '[': case '\\': case ']': case '^': case '|':
            return true;
        default:
            return false;
    }
}

bool is_forbidden_domain_char(unsigned char c) {
    return is_forbidden_host_char(c) || c <= 0x1F || c == '%' || c == 0x7F;
}

}  // namespace

// Accepts one to four parts, the last of which fills all the bytes the others leave. An empty
// part, other than the one after a trailing dot, is refused by parse_ipv4_number.
Result<uint32_t> parse_ipv4(std::string_view input) {
    auto parts = split_dots(input);
    if (parts.back().empty() && parts.size() > 1) parts.pop_back();
    if (parts.size() > 4) return fail(kInvalidIpv4);
    std::vector<uint64_t> numbers;
    for (std::string_view part : parts) {
        auto n = parse_ipv4_number(part);
        if (!n) return fail(kInvalidIpv4);
        numbers.push_back(*n);
    }
    for (size_t i = 0; i + 1 < numbers.size(); ++i)
        if (numbers[i] > 255) return fail(kInvalidIpv4);
    uint64_t last = numbers.back();
    // With n parts the last has 5 - n bytes: "127.1" has two, so its last part must be below 2^24.
    if (last >= (uint64_t(1) << (8 * (5 - numbers.size())))) return fail(kInvalidIpv4);
    uint64_t address = last;
    // Earlier parts take the bytes from the top: "1.2.3" gives (1 << 24) + (2 << 16) + 3, which is
    // 1.2.0.3.
    for (size_t i = 0; i + 1 < numbers.size(); ++i) address += numbers[i] << (8 * (3 - i));
    return uint32_t(address);
}

Result<std::array<uint16_t, 8>> parse_ipv6(std::string_view input) {
    std::array<uint16_t, 8> address{};
    size_t piece = 0;
    // The index of the piece just after "::", unset until one is met. The "::" itself takes one
    // piece, and a second one is refused.
    std::optional<size_t> compress;
    size_t p = 0;
    const size_t n = input.size();
    // Gives -1 past the end, so the code below can look ahead without checking bounds.
    auto at = [&](size_t i) -> int { return i < n ? static_cast<unsigned char>(input[i]) : -1; };

    if (at(p) == ':') {
        if (at(p + 1) != ':') return fail(kInvalidIpv6);
        p += 2;
        compress = ++piece;
    }
    while (at(p) != -1) {
        if (piece == 8) return fail(kInvalidIpv6);
        if (at(p) == ':') {
            if (compress) return fail(kInvalidIpv6);
            ++p;
            compress = ++piece;
            continue;
        }
        unsigned value = 0, length = 0;
        while (length < 4 && at(p) != -1 && hex_value(char(at(p))) >= 0) {
            value = value * 16 + unsigned(hex_value(char(at(p))));
            ++p;
            ++length;
        }
        if (at(p) == '.') {
            // An embedded IPv4 address fills the last two pieces.
            if (length == 0) return fail(kInvalidIpv6);
            // The digits were read as hexadecimal, so go back and read them again as decimal. Two
            // pieces must still be free, hence the limit of 6.
            p -= length;
            if (piece > 6) return fail(kInvalidIpv6);
            unsigned seen = 0;
            while (at(p) != -1) {
                int ipv4_piece = -1;
                if (seen > 0) {
                    if (at(p) == '.' && seen < 4) ++p;
                    else return fail(kInvalidIpv6);
                }
                if (at(p) < '0' || at(p) > '9') return fail(kInvalidIpv6);
                // A part that starts with 0 may have no further digit, so "0" passes and "01" is
                // refused, unlike in parse_ipv4 where it would be octal.
                while (at(p) >= '0' && at(p) <= '9') {
                    int digit = at(p) - '0';
                    if (ipv4_piece == -1) ipv4_piece = digit;
                    else if (ipv4_piece == 0) return fail(kInvalidIpv6);
                    else ipv4_piece = ipv4_piece * 10 + digit;
                    if (ipv4_piece > 255) return fail(kInvalidIpv6);
                    ++p;
                }
                // Two decimal parts share one piece: "1.2" gives 0x0102, and piece moves on after
                // the second and the fourth.
                address[piece] = uint16_t(address[piece] * 0x100 + ipv4_piece);
                ++seen;
                if (seen == 2 || seen == 4) ++piece;
            }
            if (seen != 4) return fail(kInvalidIpv6);
            break;
        } else if (at(p) == ':') {
            ++p;
            // A single ":" must be followed by something. For "1::" the second colon is still
            // there, and the next turn of the loop reads it as the compression.
            if (at(p) == -1) return fail(kInvalidIpv6);
        } else if (at(p) != -1) {
            return fail(kInvalidIpv6);
        }
        address[piece++] = uint16_t(value);
    }
    if (compress) {
        // Moves the pieces read after "::" to the end, last one first, leaving zeros in the gap.
        // For "1::2", compress is 2 and piece is 3, so one swap takes the 2 from index 2 to index
        // 7.
        size_t swaps = piece - *compress;
        piece = 7;
        while (piece != 0 && swaps > 0) {
            std::swap(address[piece], address[*compress + swaps - 1]);
            --piece;
            --swaps;
        }
    } else if (piece != 8) {
        return fail(kInvalidIpv6);
    }
    return address;
}

std::string serialize_ipv4(uint32_t address) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%u.%u.%u.%u", (address >> 24) & 0xFF, (address >> 16) & 0xFF,
                  (address >> 8) & 0xFF, address & 0xFF);
    return buf;
}

std::string serialize_ipv6(const std::array<uint16_t, 8>& address) {
    // Compress the first longest run of two or more zero pieces.
    int best_start = -1, best_len = 1;
    for (int i = 0; i < 8;) {
        if (address[i] != 0) {
            ++i;
            continue;
        }
        int j = i;
        while (j < 8 && address[j] == 0) ++j;
        if (j - i > best_len) {
            best_start = i;
            best_len = j - i;
        }
        i = j;
    }
    std::string out;
    bool ignore0 = false;
    for (int i = 0; i < 8; ++i) {
        if (ignore0 && address[i] == 0) continue;
        ignore0 = false;
        if (i == best_start) {
            // The piece before has already written its own ":", so one more completes the "::";
            // only a run at the very start needs both.
            out += i == 0 ? "::" : ":";
            ignore0 = true;
            continue;
        }
        char buf[8];
        std::snprintf(buf, sizeof buf, "%x", address[i]);
        out += buf;
        if (i != 7) out += ':';
    }
    return out;
}

std::optional<std::string> domain_to_ascii(std::string_view domain) {
    UErrorCode status = U_ZERO_ERROR;
    const uint32_t options = UIDNA_NONTRANSITIONAL_TO_ASCII | UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ;
    UIDNA* idna = uidna_openUTS46(options, &status);
    if (U_FAILURE(status)) return std::nullopt;

    std::string out(domain.size() * 4 + 64, '\0');
    UIDNAInfo info = UIDNA_INFO_INITIALIZER;
    int32_t length = uidna_nameToASCII_UTF8(idna, domain.data(), int32_t(domain.size()), out.data(),
                                            int32_t(out.size()), &info, &status);
    // On overflow ICU returns the length it needs, so the second call has a buffer of the right
    // size.
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        status = U_ZERO_ERROR;
        info = UIDNA_INFO_INITIALIZER;
        out.assign(size_t(length), '\0');
        length = uidna_nameToASCII_UTF8(idna, domain.data(), int32_t(domain.size()), out.data(),
                                        int32_t(out.size()), &info, &status);
    }
    uidna_close(idna);
    if (U_FAILURE(status)) return std::nullopt;

    // The URL Standard leaves hyphen placement and DNS lengths unchecked.
    const uint32_t ignored = UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG | UIDNA_ERROR_DOMAIN_NAME_TOO_LONG |
                             UIDNA_ERROR_LEADING_HYPHEN | UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;
    // ICU reports faults of the name in info.errors and not in status, so both must be checked. An
    // empty name passes here, which is why parse_host tests for it.
    if ((info.errors & ~ignored) != 0) return std::nullopt;
    out.resize(size_t(length));
    return out;
}

Result<std::string> parse_host(std::string_view input, bool opaque) {
    if (!input.empty() && input.front() == '[') {
        if (input.back() != ']' || input.size() < 2) return fail(kInvalidIpv6);
        auto address = parse_ipv6(input.substr(1, input.size() - 2));
        if (!address) return fail(address.error());
        return "[" + serialize_ipv6(*address) + "]";
    }
    if (opaque) {
        for (unsigned char c : input)
            if (is_forbidden_host_char(c)) return fail("invalid domain character");
        // "%" is neither forbidden here nor escaped, so existing escapes stay. No IPv4 reading
        // takes place: an opaque "127.1" remains "127.1".
        return percent_encode(input, EncodeSet::C0Control);
    }
    auto ascii = domain_to_ascii(percent_decode(input));
    if (!ascii) return fail("invalid international domain name");
    if (ascii->empty()) return fail("empty host");
    // This check must follow decoding and conversion, since either can bring in a forbidden
    // character: "a%2Fb" becomes "a/b" and is refused.
    for (unsigned char c : *ascii)
        if (is_forbidden_domain_char(c)) return fail("invalid domain character");
    // Tested on the converted name, so full-width digits, which UTS #46 maps to ASCII, are
    // recognised as an address too.
    if (ends_in_a_number(*ascii)) {
        auto address = parse_ipv4(*ascii);
        if (!address) return fail(address.error());
        return serialize_ipv4(*address);
    }
    return std::move(*ascii);
}

}  // namespace quelvar::url_detail
