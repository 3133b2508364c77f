#pragma once
// The secrets the program holds or sends, known by value, and the filters
// that texts bound for the page pass: one where text from outside enters a
// text (a backend's error string, a body excerpt, a transport error's
// description), one over each whole error text the page receives.
//
// One rule decides what is masked, with no guess from a value's shape:
//   - The secrets the program sends or holds (the passwords a command sends,
//     the session token, device codes) are held apart from the values learnt
//     from replies, and nothing learnt pushes them out. Passwords are
//     forgotten at sign-out.
//   - A secret of 8 characters or more is masked wherever it stands as a
//     whole token (not inside a longer word or number), in every spelling a
//     backend writes.
//   - A shorter one is masked only where it stands as a whole value, and
//     only in the texts of the command that sent or received it.
#include <string>
#include <string_view>

namespace quelvar::backend {

enum class SecretKind {
    Machine,  // made by machines: session token, device code, access and refresh tokens
    Chosen,   // chosen by a person: a password, which may be any ordinary word
};

// The secrets are long enough to be looked for inside running text from this
// many characters on.
inline constexpr std::size_t kLongSecret = 8;

// Holds a secret the program sends or keeps, so that no later text shows it
// (a short one: no text of this command).
void remember_secret(std::string_view value, SecretKind kind = SecretKind::Machine);

// Holds the string values of the members of a JSON body the program sends
// that it holds as secrets by their exact names (held_secret), passwords as
// chosen ones.
void remember_secrets_in(std::string_view json_text);

// Learns the same members of a reply. Learnt values are kept apart from the
// held ones: however many a reply lists, none pushes a held one out.
void learn_secrets_in(std::string_view json_text);

// A new command begins on this thread: the short values of the one before
// no longer count.
void begin_command_secrets();

// Sign-out: the passwords held or learnt are forgotten; tokens stay masked.
void forget_passwords();

// Text from outside with the secrets masked as ***: a long one wherever it
// stands as a whole token, also behind JSON and Python escapes, form and
// percent encoding (once or more), HTML character references, in NFC and
// NFD, trimmed; any of this command's, whatever its length, where it stands
// as a value (a whole JSON string, a string in Python's single quotes, a
// bare value under any key, a key=value value also form-encoded, a header
// line's value, the whole text).
std::string mask_known_secrets(std::string_view text);

// The filter for text from outside: known secrets masked, then the key scan
// and the addresses' user information (redact_secrets).
std::string redact_for_page(std::string_view text);

// The filter for a whole text the program composed around parts from
// outside, which were masked where they entered: it never touches a word or
// number of its own. Masked are a secret that stands as a whole JSON string
// (a long one, or one of this command's) and what the key scan finds but for
// the Bearer word's rule (the backend's "error" sentence is answered with
// its words).
std::string redact_composed(std::string_view text);

// Tests start from an empty book.
void forget_secrets_for_tests();

}  // namespace quelvar::backend
