#pragma once
// Secrets out of the body excerpts that error texts quote.
#include <string>
#include <string_view>

namespace quelvar::backend {

// The text with the value of every `"key": value` pair whose key names a
// token, password or secret (in any case) written as "***"; everything else
// kept byte for byte. A tolerant scan, not a parse: a body that is cut off or
// only partly JSON is redacted wherever such a pair can be recognised, and a
// value that runs to the end of the text is replaced up to there.
std::string redact_secrets(std::string_view text);

// Whether a member key (its decoded text) names a secret.
bool names_secret(std::string_view key);

}  // namespace quelvar::backend
