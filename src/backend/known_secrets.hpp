#pragma once
// The secrets the program holds or sends, known by value, and the filters
// that texts bound for the page pass: one where text from outside enters a
// text (a backend's error string, a body excerpt, a transport error's
// description), one over each whole error text the page receives.
//
// One rule decides what is masked, with no guess from a value's shape:
//   - Held: the secrets of this run, that the program sends or keeps (every
//     member a command sends under a secret's name: the passwords, a
//     client's CIEC and FIEL; the session token; the device code of an
//     e-mail authorisation). None is pushed out by anything until sign-out,
//     which forgets the passwords; only past a memory bound in bytes, far
//     above what an office sends in a run, do the oldest go, and never the
//     ones in use: the sign-in password, the session token, the device code.
//   - Learnt: the values of the same members in replies, kept apart, within a
//     bound of their own in bytes, so that no reply can push a held one out.
//   - A secret of 8 characters or more is masked wherever it stands as a
//     whole token (what borders it is no letter, mark or digit by Unicode's
//     classes), in every spelling a backend writes (value_mask.hpp).
//   - A shorter one is masked only where it stands as a whole value, and
//     only in the texts of the command that sent or received it.
#include <cstddef>
#include <string>
#include <string_view>

namespace quelvar::backend {

enum class SecretKind {
    Machine,  // made by machines: session token, device code, access and refresh tokens
    Chosen,   // chosen by a person: a password, which may be any ordinary word
};

// The secrets that stay held whatever else comes, while they are in use.
enum class SecretInUse {
    SignInPassword,  // the password of the signed-in user
    SessionToken,
    DeviceCode,      // of the e-mail authorisation under way
};

// The secrets are long enough to be looked for inside running text from this
// many characters on.
inline constexpr std::size_t kLongSecret = 8;

// The memory bounds of the two books, counted in the bytes of the values and
// of the spellings looked for.
inline constexpr std::size_t kHeldBytes = 4 << 20;
inline constexpr std::size_t kLearntBytes = 1 << 20;

// Holds a secret the program sends or keeps, so that no later text shows it
// (a short one: no text of this command).
void remember_secret(std::string_view value, SecretKind kind = SecretKind::Machine);

// Holds a secret and keeps it whatever the memory bound, in place of the one
// in the same use before (which stays held like any other).
void hold_in_use(std::string_view value, SecretKind kind, SecretInUse use);

// Holds the string values of the members of a JSON body the program sends
// that it holds as secrets by their exact names (held_secret), passwords as
// chosen ones.
void remember_secrets_in(std::string_view json_text);

// Holds those of a reply whose secrets are this run's own (the device code of
// an authorisation just begun), each in use.
void hold_reply_secrets_in(std::string_view json_text, SecretInUse use);

// Learns the same members of a reply. Learnt values are kept apart from the
// held ones: however many a reply lists, none pushes a held one out.
void learn_secrets_in(std::string_view json_text);

// A new command begins on this thread: the short values of the one before
// no longer count.
void begin_command_secrets();

// Sign-out: the passwords held or learnt are forgotten; tokens stay masked.
void forget_passwords();

// Text from outside with the secrets masked as ***: a long one wherever it
// stands as a whole token, in every spelling (value_mask.hpp), trimmed, in
// NFC and NFD; any of this command's, whatever its length, where it stands
// as a value (a whole JSON string, a string in Python's single quotes, a
// bare value under any key, a key=value value also form-encoded, a header
// line's value, the whole text). With `cut`, the text is the head of a
// longer one, and a secret cut by its end hides the part it shows.
std::string mask_known_secrets(std::string_view text, bool cut = false);

// The filter for text from outside: known secrets masked, then the key scan
// and the addresses' user information (redact_secrets).
std::string redact_for_page(std::string_view text, bool cut = false);

// The filter for a whole text the program composed around parts from
// outside, which were masked where they entered: it never touches a word or
// number of its own. Masked are a secret that stands as a whole JSON string
// (a long one, or one of this command's) and what the key scan finds but for
// the Bearer word's rule (the backend's "error" sentence is answered with
// its words).
std::string redact_composed(std::string_view text);

// What the books hold now, for tests and benchmarks.
struct SecretBookSize {
    std::size_t held = 0, learnt = 0;              // values
    std::size_t held_bytes = 0, learnt_bytes = 0;  // as the bounds count them
};
SecretBookSize secret_book_size();

// Tests start from an empty book.
void forget_secrets_for_tests();

}  // namespace quelvar::backend
