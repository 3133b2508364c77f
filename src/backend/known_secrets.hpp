#pragma once
// The secrets the program holds or sends, known by value, and the one
// filter that every text bound for the page passes.
#include <string>
#include <string_view>

namespace quelvar::backend {

// Keeps a secret value (a session token, a password sent, a device code) so
// that no later text shows it. Values shorter than four bytes are not kept:
// masking them would eat ordinary words.
void remember_secret(std::string_view value);

// Keeps the string values of the secret-named members of a JSON body sent
// or received.
void remember_secrets_in(std::string_view json_text);

// The text with every kept secret, as it is and as JSON writes it inside a
// string, replaced by ***.
std::string mask_known_secrets(std::string_view text);

// The filter for every text bound for the page: known secrets masked, then
// the key scan and the addresses' user information (redact_secrets).
std::string redact_for_page(std::string_view text);

// Tests start from an empty book.
void forget_secrets_for_tests();

}  // namespace quelvar::backend
