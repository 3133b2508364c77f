#include "backend/known_secrets.hpp"

#include <unicode/unorm2.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

#include "backend/redact.hpp"
#include "backend/text.hpp"
#include "backend/value_mask.hpp"

namespace quelvar::backend {
namespace {

// Each book keeps its newest values; an old one drops out once this many
// newer ones of the same book came after it.
constexpr std::size_t kHeld = 64;
constexpr std::size_t kLearnt = 64;
// The values of one command, however many its reply lists.
constexpr std::size_t kCommandValues = 4096;

// A text in one of Unicode's normal forms, or none when it is the same or
// cannot be formed.
std::optional<std::string> normalized(std::string_view text, bool composed) {
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* form = composed ? unorm2_getNFCInstance(&status) : unorm2_getNFDInstance(&status);
    if (U_FAILURE(status) || text.size() > 4096) return std::nullopt;
    std::vector<UChar> wide(text.size() + 1);
    int32_t wide_size = 0;
    u_strFromUTF8(wide.data(), static_cast<int32_t>(wide.size()), &wide_size, text.data(),
                  static_cast<int32_t>(text.size()), &status);
    if (U_FAILURE(status)) return std::nullopt;
    std::vector<UChar> out(static_cast<std::size_t>(wide_size) * 4 + 4);
    const int32_t out_size =
        unorm2_normalize(form, wide.data(), wide_size, out.data(), static_cast<int32_t>(out.size()), &status);
    if (U_FAILURE(status)) return std::nullopt;
    std::string utf8(static_cast<std::size_t>(out_size) * 3 + 1, '\0');
    int32_t utf8_size = 0;
    u_strToUTF8(utf8.data(), static_cast<int32_t>(utf8.size()), &utf8_size, out.data(), out_size, &status);
    if (U_FAILURE(status)) return std::nullopt;
    utf8.resize(static_cast<std::size_t>(utf8_size));
    if (utf8 == text) return std::nullopt;
    return utf8;
}

// The spellings of one value that are looked for: as it is and, where it
// begins or ends with blanks, without them (a backend may echo what it
// received trimmed); each in both normal forms.
void spellings(std::string_view value, std::vector<std::string>& out) {
    const std::size_t first = out.size();
    out.emplace_back(value);
    const std::string_view trimmed = trim_unicode(value);
    if (!trimmed.empty() && trimmed.size() < value.size()) out.emplace_back(trimmed);
    const std::size_t plain = out.size();
    for (std::size_t i = first; i < plain; ++i) {
        for (bool composed : {true, false}) {
            if (auto other = normalized(out[i], composed)) out.push_back(std::move(*other));
        }
    }
}

struct Secret {
    std::string value;
    SecretKind kind;
    std::vector<std::string> spelled;  // its spellings, formed once
};

// Values of one book, newest last.
class Shelf {
public:
    explicit Shelf(std::size_t size) : size_(size) {}

    void put(std::string_view value, SecretKind kind) {
        auto known = std::find_if(items_.begin(), items_.end(), [&](const Secret& s) { return s.value == value; });
        if (known != items_.end()) {
            // A value the machines made stays one, whoever sends it later.
            if (known->kind == SecretKind::Machine) kind = SecretKind::Machine;
            items_.erase(known);
        }
        Secret added{std::string(value), kind, {}};
        spellings(value, added.spelled);
        items_.push_back(std::move(added));
        if (items_.size() > size_) items_.pop_front();
    }
    void forget(SecretKind kind) {
        std::erase_if(items_, [&](const Secret& s) { return s.kind == kind; });
    }
    void clear() { items_.clear(); }
    void append_to(std::vector<std::string>& out) const {
        for (const Secret& s : items_) out.insert(out.end(), s.spelled.begin(), s.spelled.end());
    }

private:
    std::size_t size_;
    std::deque<Secret> items_;
};

struct Book {
    std::mutex mutex;
    Shelf held{kHeld};
    Shelf learnt{kLearnt};
};

Book& book() {
    static Book b;
    return b;
}

// The spellings of the values of the command running on this thread, of
// any length.
std::vector<std::string>& command_values() {
    thread_local std::vector<std::string> values;
    return values;
}

std::size_t characters(std::string_view s) {
    std::size_t n = 0;
    for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

bool is_long(std::string_view s) { return characters(s) >= kLongSecret; }

void keep_for_command(std::string_view value) {
    auto& values = command_values();
    if (values.size() < kCommandValues) spellings(value, values);
}

void keep(std::string_view value, SecretKind kind, bool learnt) {
    if (value.empty()) return;
    keep_for_command(value);
    if (!is_long(value)) return;
    std::lock_guard lock(book().mutex);
    (learnt ? book().learnt : book().held).put(value, kind);
}

// What the masks look for now: the long secrets' spellings, and the values
// of this thread's command.
struct Known {
    std::vector<std::string> tokens;
    std::vector<std::string> values;

    Known() {
        {
            std::lock_guard lock(book().mutex);
            book().held.append_to(tokens);
            book().learnt.append_to(tokens);
        }
        // A spelling shorter than the rule's length (a long value trimmed)
        // is no token of its own.
        std::erase_if(tokens, [](const std::string& s) { return !is_long(s); });
        values = tokens;
        values.insert(values.end(), command_values().begin(), command_values().end());
    }

    ValueRules rules(bool keyed) const {
        ValueRules r;
        r.keyed = keyed;
        r.values.assign(values.begin(), values.end());
        r.tokens.assign(tokens.begin(), tokens.end());
        return r;
    }
};

}  // namespace

void remember_secret(std::string_view value, SecretKind kind) { keep(value, kind, false); }

void remember_secrets_in(std::string_view json_text) {
    for (const SecretString& s : secret_strings(json_text)) {
        keep(s.value, s.password ? SecretKind::Chosen : SecretKind::Machine, false);
    }
}

void learn_secrets_in(std::string_view json_text) {
    for (const SecretString& s : secret_strings(json_text)) {
        keep(s.value, s.password ? SecretKind::Chosen : SecretKind::Machine, true);
    }
}

void begin_command_secrets() { command_values().clear(); }

void forget_passwords() {
    std::lock_guard lock(book().mutex);
    book().held.forget(SecretKind::Chosen);
    book().learnt.forget(SecretKind::Chosen);
}

std::string mask_known_secrets(std::string_view text) { return mask_values(text, Known().rules(true)); }

std::string redact_for_page(std::string_view text) { return redact_secrets(mask_known_secrets(text)); }

std::string redact_composed(std::string_view text) {
    // The parts from outside passed the whole mask where they entered; the
    // program's own words around them are never masked, even where a secret
    // spells one ("El respaldo" with the password "respaldo"). What is left
    // is a secret quoted whole as a JSON string (a reader's message), and the
    // key scan but for the Bearer word's rule: the backend's "error"
    // sentence keeps its words, and the token it could name is known by value.
    const Known known;
    ValueRules rules = known.rules(false);
    rules.tokens.clear();
    return redact_secrets(mask_values(text, rules), false);
}

void forget_secrets_for_tests() {
    {
        std::lock_guard lock(book().mutex);
        book().held.clear();
        book().learnt.clear();
    }
    begin_command_secrets();
}

}  // namespace quelvar::backend
