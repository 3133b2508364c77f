#pragma once
// Host parsing of the URL parser: domains through UTS #46, IPv4 and IPv6
// addresses, opaque hosts of non-special schemes.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "backend/result.hpp"

namespace quelvar::url_detail {

// Gives the host serialised ("example.com", "10.0.0.1", "[::1]") or the
// parser's description of the fault.
Result<std::string> parse_host(std::string_view input, bool opaque);

Result<uint32_t> parse_ipv4(std::string_view input);
Result<std::array<uint16_t, 8>> parse_ipv6(std::string_view input);
std::string serialize_ipv4(uint32_t address);
std::string serialize_ipv6(const std::array<uint16_t, 8>& address);

// UTS #46 ToASCII with the URL Standard's flags (non-transitional, no STD3
// rules, no hyphen or DNS-length checks, bidi and joiner checks on).
std::optional<std::string> domain_to_ascii(std::string_view domain);

}  // namespace quelvar::url_detail
