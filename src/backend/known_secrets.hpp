#pragma once
// The secrets the program holds or sends, known by value, and the filters
// that texts bound for the page pass: one where text from outside enters a
// text (a backend's error string, a body excerpt, a transport error's
// description), one over each whole error text the page receives.
#include <string>
#include <string_view>

namespace quelvar::backend {

enum class SecretKind {
    Machine,  // made by machines: session token, device code, access and refresh tokens
    Chosen,   // chosen by a person: a password, which may be any ordinary word
};

// Keeps a secret value so that no later text shows it.
void remember_secret(std::string_view value, SecretKind kind = SecretKind::Machine);

// Keeps the string values of the members of a JSON body sent or received
// that the program holds as secrets by their exact names (held_secret),
// passwords as chosen ones.
void remember_secrets_in(std::string_view json_text);

// Text from outside with the kept secrets masked as ***: machine secrets
// wherever they stand, also behind an address's percent escapes; any
// secret, whatever its length, as it is or trimmed, where it stands as a
// value (a whole JSON string, a string in Python's single quotes, a bare
// value under any key, a key=value value also form-encoded, a header line's
// value, the whole text); a password that no ordinary word or number
// spells, also wherever it stands whole. JSON and Python strings are read
// decoded, so that no escaping hides a value.
std::string mask_known_secrets(std::string_view text);

// The filter for text from outside: known secrets masked, then the key scan
// and the addresses' user information (redact_secrets).
std::string redact_for_page(std::string_view text);

// The filter for a whole text the program composed around parts from
// outside, which were masked where they entered: it never touches a word or
// number. Masked are a kept secret that stands as a whole JSON string, one
// that has no word's shape wherever it stands whole, and what the key scan
// finds but for the Bearer word's rule (the backend's "error" sentence is
// answered with its words).
std::string redact_composed(std::string_view text);

// Tests start from an empty book.
void forget_secrets_for_tests();

}  // namespace quelvar::backend
