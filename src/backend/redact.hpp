#pragma once
// Secrets out of the texts the page sees: a tolerant scan that finds the
// values of secret-named keys wherever a text spells them.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "backend/secret_names.hpp"

namespace quelvar::backend {

// The text with the value of every secret-named key written as "***" and
// every address without its user information; everything else is kept byte
// for byte. A scan, not a parse, so that cut-off and partly-JSON bodies are
// covered too. It recognises
//   "key": value and 'key': value, also in JSON written inside a JSON
//     string (\"key\":\"value\"), and again right after a quote that
//     opens nothing;
//   key=value, as in forms and query strings;
//   Authorization: and Cookie: header lines, and, with `bearer`, the
//     credential after Bearer that begins any header line's value.
// A value cut off by the end of the text is replaced up to there.
std::string redact_secrets(std::string_view text, bool bearer = true);

// The text with the elements at `places` (counted from 0) of the JSON array
// it holds written as "***": the array form of a record whose members at
// those places are secrets. Any other text comes back unchanged.
std::string redact_array_elements(std::string_view text, std::span<const std::size_t> places);

// The string values of the members of a JSON text that the program holds
// as secrets by their exact names (held_secret), decoded: what a body sent or
// received says of the secrets it carries.
struct SecretString {
    std::string value;
    bool password = false;  // under a member that holds a password
    bool operator==(const SecretString&) const = default;
};
std::vector<SecretString> secret_strings(std::string_view json_text);

}  // namespace quelvar::backend
