#include "backend/known_secrets.hpp"

#include <algorithm>
#include <deque>
#include <mutex>
#include <vector>

#include "backend/redact.hpp"
#include "backend/text.hpp"
#include "backend/value_mask.hpp"

namespace quelvar::backend {
namespace {

// Shorter values are masked only where they stand as a value: elsewhere
// they would eat parts of words.
constexpr std::size_t kShortest = 4;
// The most recent values are kept; an old one drops out once this many newer
// ones came after it.
constexpr std::size_t kKept = 64;

struct Secret {
    std::string value;
    SecretKind kind;
};

struct Book {
    std::mutex mutex;
    std::deque<Secret> secrets;
};

Book& book() {
    static Book b;
    return b;
}

std::vector<Secret> kept() {
    std::lock_guard lock(book().mutex);
    return {book().secrets.begin(), book().secrets.end()};
}

// Whether a secret may be looked for inside running text at all without
// eating an ordinary word or number.
bool unlike_words(const Secret& s) { return s.value.size() >= kShortest && !has_word_shape(s.value); }

// A value as it is and, where it begins or ends with blanks, without them:
// a backend may echo what it received trimmed.
void add_value(ValueRules& rules, const Secret& s) {
    rules.values.push_back(s.value);
    const std::string_view trimmed = trim_unicode(s.value);
    if (!trimmed.empty() && trimmed.size() < s.value.size()) rules.values.push_back(trimmed);
}

}  // namespace

void remember_secret(std::string_view value, SecretKind kind) {
    if (value.empty()) return;
    std::lock_guard lock(book().mutex);
    auto& secrets = book().secrets;
    auto known = std::find_if(secrets.begin(), secrets.end(), [&](const Secret& s) { return s.value == value; });
    if (known != secrets.end()) {
        // A value the machines made stays one, whoever sends it later.
        if (known->kind == SecretKind::Machine) kind = SecretKind::Machine;
        secrets.erase(known);
    }
    secrets.push_back({std::string(value), kind});
    if (secrets.size() > kKept) secrets.pop_front();
}

void remember_secrets_in(std::string_view json_text) {
    for (const SecretString& s : secret_strings(json_text)) {
        remember_secret(s.value, s.password ? SecretKind::Chosen : SecretKind::Machine);
    }
}

std::string mask_known_secrets(std::string_view text) {
    const std::vector<Secret> secrets = kept();
    ValueRules rules;
    rules.keyed = true;
    for (const Secret& s : secrets) {
        add_value(rules, s);
        if (s.kind == SecretKind::Machine && s.value.size() >= kShortest) rules.anywhere.push_back(s.value);
        else if (unlike_words(s)) rules.tokens.push_back(s.value);
    }
    return mask_values(text, rules);
}

std::string redact_for_page(std::string_view text) { return redact_secrets(mask_known_secrets(text)); }

std::string redact_composed(std::string_view text) {
    const std::vector<Secret> secrets = kept();
    ValueRules rules;
    for (const Secret& s : secrets) {
        add_value(rules, s);
        if (unlike_words(s)) rules.tokens.push_back(s.value);
    }
    // The parts from outside passed the whole key scan where they entered,
    // but for the backend's own sentence, which keeps its words: "bearer"
    // there is a word, and the token it could name is known by value.
    return redact_secrets(mask_values(text, rules), false);
}

void forget_secrets_for_tests() {
    std::lock_guard lock(book().mutex);
    book().secrets.clear();
}

}  // namespace quelvar::backend
