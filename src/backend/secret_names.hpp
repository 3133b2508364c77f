#pragma once
// Which member, parameter and header names carry a secret.
#include <string_view>

namespace quelvar::backend {

// A key that names a token, password, secret, device code, authorization or
// cookie, in any case and spelling (snake_case, camelCase, kebab-case).
bool names_secret(std::string_view key);

// A secret key whose value a person chose (a password), as against one the
// machines made (tokens, secrets, device codes, credentials of headers).
bool names_password(std::string_view key);

// A header whose whole value is a credential: Authorization, Cookie and
// their kin.
bool names_secret_header(std::string_view name);

}  // namespace quelvar::backend
