#include "backend/known_secrets.hpp"

#include <unicode/unorm2.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <array>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "backend/redact.hpp"
#include "backend/text.hpp"
#include "backend/token_automaton.hpp"
#include "backend/value_mask.hpp"

namespace quelvar::backend {
namespace {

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

std::size_t characters(std::string_view s) {
    std::size_t n = 0;
    for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

bool is_long(std::string_view s) { return characters(s) >= kLongSecret; }

struct Secret {
    std::string value;
    SecretKind kind;
    std::vector<std::string> spelled;  // its spellings, formed once
    std::size_t bytes = 0;             // what the bound counts of it
};

// The secrets in use, kept whatever the bound.
struct InUse {
    std::array<std::string, 3> values;

    bool holds(std::string_view v) const {
        return std::find(values.begin(), values.end(), v) != values.end();
    }
};

// Values of one book, oldest first, within a bound in bytes.
class Shelf {
public:
    explicit Shelf(std::size_t limit) : limit_(limit) {}

    // Keeps `value` as the newest; gives whether what is masked changed.
    bool put(std::string_view value, SecretKind kind, const InUse& in_use) {
        if (auto known = index_.find(value); known != index_.end()) {
            auto at = known->second;
            items_.splice(items_.end(), items_, at);
            // A value the machines made stays one, whoever sends it later.
            if (kind == SecretKind::Machine && at->kind != SecretKind::Machine) {
                at->kind = SecretKind::Machine;
                return true;
            }
            return false;
        }
        Secret added{std::string(value), kind, {}, 0};
        spellings(value, added.spelled);
        added.bytes = added.value.size();
        for (const std::string& s : added.spelled) added.bytes += s.size();
        bytes_ += added.bytes;
        items_.push_back(std::move(added));
        index_.emplace(items_.back().value, std::prev(items_.end()));
        // Past the bound the oldest go, but never one in use.
        for (auto at = items_.begin(); bytes_ > limit_ && at != items_.end();) {
            if (in_use.holds(at->value)) ++at;
            else at = drop(at);
        }
        return true;
    }
    void forget(SecretKind kind) {
        for (auto at = items_.begin(); at != items_.end();) at = at->kind == kind ? drop(at) : std::next(at);
    }
    void clear() {
        items_.clear();
        index_.clear();
        bytes_ = 0;
    }
    void append_to(std::vector<std::string>& out) const {
        for (const Secret& s : items_) out.insert(out.end(), s.spelled.begin(), s.spelled.end());
    }
    std::size_t size() const { return items_.size(); }
    std::size_t bytes() const { return bytes_; }

private:
    std::list<Secret>::iterator drop(std::list<Secret>::iterator at) {
        bytes_ -= at->bytes;
        index_.erase(at->value);
        return items_.erase(at);
    }

    std::size_t limit_;
    std::size_t bytes_ = 0;
    std::list<Secret> items_;
    std::unordered_map<std::string_view, std::list<Secret>::iterator> index_;
};

// What the masks look for in the books: the long secrets' spellings, as
// whole values and through one automaton. Formed again only after a change.
struct Lookup {
    std::vector<std::string> tokens;
    ValueSet values;
    TokenAutomaton automaton;
};

struct Book {
    std::mutex mutex;
    Shelf held{kHeldBytes};
    Shelf learnt{kLearntBytes};
    InUse in_use;
    std::shared_ptr<const Lookup> lookup;
};

Book& book() {
    static Book b;
    return b;
}

std::shared_ptr<const Lookup> current_lookup() {
    Book& b = book();
    std::lock_guard lock(b.mutex);
    if (!b.lookup) {
        auto l = std::make_shared<Lookup>();
        b.held.append_to(l->tokens);
        b.learnt.append_to(l->tokens);
        // A spelling shorter than the rule's length (a long value trimmed)
        // is no token of its own.
        std::erase_if(l->tokens, [](const std::string& s) { return !is_long(s); });
        std::sort(l->tokens.begin(), l->tokens.end());
        l->tokens.erase(std::unique(l->tokens.begin(), l->tokens.end()), l->tokens.end());
        for (const std::string& t : l->tokens) l->values.add(t);
        l->automaton = TokenAutomaton(l->tokens);
        b.lookup = std::move(l);
    }
    return b.lookup;
}

// The spellings of the values of the command running on this thread, of
// any length, and their lookup, formed again only after a change.
struct CommandValues {
    std::vector<std::string> spelled;
    ValueSet lookup;
    bool changed = false;

    const ValueSet& set() {
        if (changed) {
            lookup = {};
            for (const std::string& v : spelled) lookup.add(v);
            changed = false;
        }
        return lookup;
    }
};

CommandValues& command_values() {
    thread_local CommandValues values;
    return values;
}

void keep_for_command(std::string_view value) {
    auto& values = command_values();
    if (values.spelled.size() >= kCommandValues) return;
    spellings(value, values.spelled);
    values.changed = true;
}

void keep(std::string_view value, SecretKind kind, bool learnt) {
    if (value.empty()) return;
    keep_for_command(value);
    if (!is_long(value)) return;
    Book& b = book();
    std::lock_guard lock(b.mutex);
    if ((learnt ? b.learnt : b.held).put(value, kind, b.in_use)) b.lookup.reset();
}

// What the masks look for now: the books', and the values of this thread's
// command.
struct Known {
    std::shared_ptr<const Lookup> lookup = current_lookup();
    const ValueSet& command = command_values().set();

    ValueRules rules(bool keyed, bool tokens, bool cut) const {
        return {.values = {&lookup->values, &command},
                .keyed = keyed,
                .tokens = tokens ? &lookup->automaton : nullptr,
                .cut = cut};
    }
};

}  // namespace

void remember_secret(std::string_view value, SecretKind kind) { keep(value, kind, false); }

void hold_in_use(std::string_view value, SecretKind kind, SecretInUse use) {
    {
        Book& b = book();
        std::lock_guard lock(b.mutex);
        b.in_use.values[static_cast<std::size_t>(use)] = std::string(value);
    }
    keep(value, kind, false);
}

void remember_secrets_in(std::string_view json_text) {
    for (const SecretString& s : secret_strings(json_text)) {
        keep(s.value, s.password ? SecretKind::Chosen : SecretKind::Machine, false);
    }
}

void hold_reply_secrets_in(std::string_view json_text, SecretInUse use) {
    for (const SecretString& s : secret_strings(json_text)) {
        hold_in_use(s.value, s.password ? SecretKind::Chosen : SecretKind::Machine, use);
    }
}

void learn_secrets_in(std::string_view json_text) {
    for (const SecretString& s : secret_strings(json_text)) {
        keep(s.value, s.password ? SecretKind::Chosen : SecretKind::Machine, true);
    }
}

void begin_command_secrets() {
    auto& values = command_values();
    values.spelled.clear();
    values.changed = true;
}

void forget_passwords() {
    Book& b = book();
    std::lock_guard lock(b.mutex);
    b.held.forget(SecretKind::Chosen);
    b.learnt.forget(SecretKind::Chosen);
    b.in_use.values[static_cast<std::size_t>(SecretInUse::SignInPassword)].clear();
    b.lookup.reset();
}

std::string mask_known_secrets(std::string_view text, bool cut) {
    const Known known;
    return mask_values(text, known.rules(true, true, cut));
}

std::string redact_for_page(std::string_view text, bool cut) {
    return redact_secrets(mask_known_secrets(text, cut));
}

std::string redact_composed(std::string_view text) {
    // The parts from outside passed the whole mask where they entered; the
    // program's own words around them are never masked, even where a secret
    // spells one ("El respaldo" with the password "respaldo"). What is left
    // is a secret quoted whole as a JSON string (a reader's message), and the
    // key scan but for the Bearer word's rule: the backend's "error"
    // sentence keeps its words, and the token it could name is known by value.
    const Known known;
    return redact_secrets(mask_values(text, known.rules(false, false, false)), false);
}

SecretBookSize secret_book_size() {
    Book& b = book();
    std::lock_guard lock(b.mutex);
    return {b.held.size(), b.learnt.size(), b.held.bytes(), b.learnt.bytes()};
}

void forget_secrets_for_tests() {
    {
        Book& b = book();
        std::lock_guard lock(b.mutex);
        b.held.clear();
        b.learnt.clear();
        b.in_use = {};
        b.lookup.reset();
    }
    begin_command_secrets();
}

}  // namespace quelvar::backend
