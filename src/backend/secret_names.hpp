#pragma once
// Which member, parameter and header names carry a secret: one list, read
// three ways.
#include <string_view>

namespace quelvar::backend {

// A key that is one of the names the program holds secrets under, or a
// credential header's (Authorization, Cookie and their kin), in any case and
// spelling (snake_case, camelCase, kebab-case), matched whole: its value is
// never shown, though nothing is learnt from it.
bool names_secret(std::string_view key);

// A header whose whole value is a credential: Authorization, Cookie and
// their kin.
bool names_secret_header(std::string_view name);

// What the program holds as a secret under a member of a body it sends or
// reads, by the member's exact name: the values it knows to be secrets, and
// no other member whose name merely holds one of the words ("secretaria",
// "token_type", "tokenExpiresAt").
enum class HeldSecret {
    None,
    Machine,   // session token, device code, access and refresh tokens
    Password,  // chosen by a person: a user's password, a client's CIEC or FIEL
};
HeldSecret held_secret(std::string_view member);

}  // namespace quelvar::backend
