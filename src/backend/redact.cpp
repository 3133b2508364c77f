#include "backend/redact.hpp"

#include <algorithm>
#include <cstring>
#include <optional>
#include <unordered_map>

#include "backend/json/json.hpp"
#include "backend/text.hpp"

namespace quelvar::backend {
namespace {

constexpr std::size_t npos = std::string_view::npos;
constexpr std::size_t kLongestKey = 64;
constexpr std::string_view kMask = "***";

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::size_t skip_space(std::string_view text, std::size_t i) {
    while (i < text.size() && is_space(text[i])) ++i;
    return i;
}

std::size_t skip_blank(std::string_view text, std::size_t i) {
    while (i < text.size() && is_blank(text[i])) ++i;
    return i;
}

// Letters, digits and the joiners of names in forms, queries and headers.
bool is_word_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == '.';
}

// Where an unquoted value ends: after a quoted key, at what ends a JSON
// scalar; after key= or Bearer, also at what separates form fields, header
// parameters and the parts of an address.
constexpr const char* kJsonEnds = ",}]\"\\";
constexpr const char* kFormEnds = ",}]\"\\;&)'<>#";

// An escape that a value inside a JSON string may hold without ending:
// "\/" and "\u" with four digits, as some writers spell "/" or "+" in a
// token. Gives its length, or 0.
std::size_t value_escape(std::string_view text, std::size_t i) {
    if (text[i] != '\\' || i + 1 >= text.size()) return 0;
    if (text[i + 1] == '/') return 2;
    if (text[i + 1] != 'u' || i + 6 > text.size()) return 0;
    for (std::size_t k = i + 2; k < i + 6; ++k) {
        if (hex_value(text[k]) < 0) return 0;
    }
    return 6;
}

// Where a bare value ends: at a blank or one of `ends`; the escapes of
// value_escape stay part of it.
std::size_t bare_end(std::string_view text, std::size_t i, const char* ends) {
    while (i < text.size()) {
        if (const std::size_t escape = value_escape(text, i)) {
            i += escape;
            continue;
        }
        if (is_space(text[i]) || std::strchr(ends, text[i]) != nullptr) break;
        ++i;
    }
    return i;
}

// The backslashes right before text[i].
std::size_t slashes_before(std::string_view text, std::size_t i) {
    std::size_t n = 0;
    while (i > n && text[i - 1 - n] == '\\') ++n;
    return n;
}

// How a string is quoted: its mark (" or '), written after `slashes`
// backslashes when the string sits inside another one.
struct Quote {
    char mark;
    std::size_t slashes;

    std::string mask() const {
        std::string side = std::string(slashes, '\\') + mark;
        return side + std::string(kMask) + side;
    }
};

// With text[i] on an opening mark at the outer level: the index after the
// closing one, or npos. A backslash escapes the next character. Two such
// walks never cover the same stretch: one that finds no close has passed
// every later mark as escaped.
std::size_t closing(std::string_view text, std::size_t i, Quote q) {
    for (std::size_t k = i + 1; k < text.size(); ++k) {
        if (text[k] == '\\') ++k;
        else if (text[k] == q.mark) return k + 1;
    }
    return npos;
}

// The quotes of strings written inside other strings, listed by mark and by
// the number of backslashes before each. Such a string closes at the next
// mark with exactly its opening's backslashes: looked up here, not searched
// for, so that quotes after runs of every length cost no more than the text.
class InnerQuotes {
public:
    explicit InnerQuotes(std::string_view text) {
        std::size_t run = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            if (c == '\\') {
                ++run;
                continue;
            }
            if (run > 0 && (c == '"' || c == '\'')) places_[key(c, run)].at.push_back(i);
            run = 0;
        }
    }

    // The first mark after `i` with exactly `slashes` backslashes before it,
    // or npos.
    std::size_t after(std::size_t i, char mark, std::size_t slashes) {
        const auto found = places_.find(key(mark, slashes));
        if (found == places_.end()) return npos;
        Places& p = found->second;
        // The scan asks from ever later places, so each list is read once
        // from a cursor; a question from further back finds its place anew.
        if (p.next > 0 && p.at[p.next - 1] > i) {
            p.next = static_cast<std::size_t>(std::upper_bound(p.at.begin(), p.at.end(), i) - p.at.begin());
        }
        while (p.next < p.at.size() && p.at[p.next] <= i) ++p.next;
        return p.next < p.at.size() ? p.at[p.next] : npos;
    }

private:
    struct Places {
        std::vector<std::size_t> at;
        std::size_t next = 0;
    };
    static std::size_t key(char mark, std::size_t slashes) { return slashes * 2 + (mark == '\'' ? 1 : 0); }

    std::unordered_map<std::size_t, Places> places_;
};

// With text[i] on '{' or '[': the index after its matching bracket, or the
// end. Strings are skipped only where their quotes are not escaped.
std::size_t nested_end(std::string_view text, std::size_t i) {
    std::size_t depth = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '"' && slashes_before(text, i) == 0) {
            const std::size_t end = closing(text, i, {'"', 0});
            if (end == npos) return text.size();
            i = end;
            continue;
        }
        if (c == '{' || c == '[') ++depth;
        if ((c == '}' || c == ']') && --depth == 0) return i + 1;
        ++i;
    }
    return text.size();
}

// The quote that opens the value at text[v], if one does.
std::optional<Quote> opening_quote(std::string_view text, std::size_t v) {
    std::size_t s = v;
    while (s < text.size() && text[s] == '\\') ++s;
    if (s < text.size() && (text[s] == '"' || text[s] == '\'')) return Quote{text[s], s - v};
    return std::nullopt;
}

// A value to be replaced: text[begin, end) becomes `mask`.
struct Finding {
    std::size_t begin, end;
    std::string mask;
    bool json_string = false;  // a JSON string at the outer level, closed
    bool password = false;     // the key names a password
};

// A key's text between its quotes, with the escapes that can spell an ASCII
// letter resolved, so that "\u0074oken" is still caught.
std::string key_text(std::string_view inner) {
    std::string out;
    for (std::size_t i = 0; i < inner.size(); ++i) {
        if (inner[i] != '\\' || i + 1 == inner.size()) {
            out += inner[i];
            continue;
        }
        int v = 0;
        bool unicode = inner[i + 1] == 'u' && i + 6 <= inner.size();
        for (std::size_t k = 2; unicode && k < 6; ++k) {
            const int d = hex_value(inner[i + k]);
            unicode = d >= 0;
            v = v * 16 + d;
        }
        if (unicode) {
            out += v < 0x80 ? static_cast<char>(v) : '?';
            i += 5;
        } else {
            out += inner[++i];
        }
    }
    return out;
}

// Text between quotes that may be a key: short, on one line, without the
// marks of JSON structure or blanks.
bool plausible_key(std::string_view inner) {
    if (inner.empty() || inner.size() > kLongestKey) return false;
    for (char c : inner) {
        if (static_cast<unsigned char>(c) < 0x20) return false;
        switch (c) {
            case ' ': case '"': case '\'': case ':': case ',': case '{': case '}': case '[': case ']': return false;
            default: break;
        }
    }
    return true;
}

class Scan {
public:
    // `words`: also the unquoted forms (key=value, header lines and, with
    // `bearer`, Bearer credentials); without, only the members that the
    // program holds as secrets.
    Scan(std::string_view text, bool words, bool bearer = true) : text_(text), words_(words), bearer_(bearer) {}

    std::vector<Finding> run() {
        std::size_t i = 0;
        while (i < text_.size()) {
            const char c = text_[i];
            if (c == '"' || c == '\'') {
                i = after_quoted(i);
            } else if (words_ && is_word_char(c) && (i == 0 || !is_word_char(text_[i - 1]))) {
                i = after_word(i);
            } else if (words_) {
                ++i;
            } else {
                i = std::min(text_.find('"', i + 1), text_.size());
            }
        }
        return std::move(found_);
    }

private:
    // A quoted text: a key whose value is masked when it names a secret, any
    // other string (skipped whole), or a quote that opens nothing, after
    // which the scan goes on with the very next character.
    std::size_t after_quoted(std::size_t i) {
        const Quote q{text_[i], slashes_before(text_, i)};
        const std::size_t end = close(i, q);
        if (end == npos) return i + 1;
        const std::string_view inner = text_.substr(i + 1, end - 1 - q.slashes - (i + 1));
        if (!plausible_key(inner)) return i + 1;
        const std::size_t sep = skip_space(text_, end);
        if (sep >= text_.size() || (text_[sep] != ':' && text_[sep] != '=')) return end;
        const bool escaped = inner.find('\\') != npos;
        const std::string unescaped = escaped ? key_text(inner) : std::string();
        const std::string_view key = escaped ? std::string_view(unescaped) : inner;
        // The words' scan hides any secret-named member; the scan of a body
        // sent or read learns only the members the program holds as secrets.
        const HeldSecret held = words_ ? HeldSecret::None : held_secret(key);
        if (words_ ? !names_secret(key) : held == HeldSecret::None) return end;
        return mask_value(skip_space(text_, sep + 1), q.mask(), kJsonEnds, q.mark == '"' && q.slashes == 0,
                          held == HeldSecret::Password);
    }

    // With text[i] on an opening mark: the index after the closing one, or
    // npos. Inside another string the closing mark carries exactly the
    // opening one's backslashes.
    std::size_t close(std::size_t i, Quote q) {
        if (q.slashes == 0) return closing(text_, i, q);
        if (!inner_quotes_) inner_quotes_.emplace(text_);
        const std::size_t k = inner_quotes_->after(i, q.mark, q.slashes);
        return k == npos ? npos : k + 1;
    }

    std::size_t after_word(std::size_t i) {
        std::size_t e = i;
        while (e < text_.size() && is_word_char(text_[e])) ++e;
        const std::string_view word = text_.substr(i, e - i);
        if (bearer_ && word.size() == 6 && names_bearer(word) && begins_header_value(i)) {
            const std::size_t v = skip_blank(text_, e);
            return v > e ? add(v, bare_end(text_, v, kFormEnds), std::string(kMask)) : e;
        }
        if (word.size() > kLongestKey || !names_secret(word)) return e;
        const std::size_t sep = skip_blank(text_, e);
        if (sep < text_.size() && text_[sep] == '=') {
            return mask_value(skip_blank(text_, sep + 1), std::string(kMask), kFormEnds);
        }
        if (sep < text_.size() && text_[sep] == ':' && names_secret_header(word)) {
            // The rest of the header line, up to where an enclosing string ends.
            const std::size_t v = skip_blank(text_, sep + 1);
            std::size_t end = v;
            while (end < text_.size()) {
                if (const std::size_t escape = value_escape(text_, end)) end += escape;
                else if (std::strchr("\r\n\"\\", text_[end]) == nullptr) ++end;
                else break;
            }
            while (end > v && is_blank(text_[end - 1])) --end;
            return add(v, end, std::string(kMask));
        }
        return e;
    }

    // Whether text[i] begins the value of a header line ("X-Token: Bearer"),
    // the line beginning the text, following a line break (also one that a
    // JSON string escapes) or opening a string: elsewhere "Bearer" is a word
    // of a sentence ("el esquema Bearer para esta ruta").
    bool begins_header_value(std::size_t i) const {
        std::size_t k = i;
        while (k > 0 && is_blank(text_[k - 1])) --k;
        if (k == 0 || text_[k - 1] != ':') return false;
        --k;
        while (k > 0 && is_blank(text_[k - 1])) --k;
        const std::size_t name_end = k;
        while (k > 0 && is_word_char(text_[k - 1])) --k;
        if (k == name_end) return false;
        if (k == 0) return true;
        const char before = text_[k - 1];
        if (before == '\n' || before == '\r' || before == '"' || before == '\'') return true;
        // "\nX-Token:": the escape's letter reads as the name's first.
        return before == '\\' && name_end - k > 1 && (text_[k] == 'n' || text_[k] == 'r');
    }

    static bool names_bearer(std::string_view word) {
        static constexpr std::string_view kBearer = "bearer";
        for (std::size_t k = 0; k < kBearer.size(); ++k) {
            const char c = word[k] >= 'A' && word[k] <= 'Z' ? static_cast<char>(word[k] - 'A' + 'a') : word[k];
            if (c != kBearer[k]) return false;
        }
        return true;
    }

    // The value at text[v]: a string in any quoting (masked in the same),
    // an array or object, or a bare scalar (masked as `bare_mask`).
    std::size_t mask_value(std::size_t v, std::string bare_mask, const char* ends, bool outer_key = false,
                           bool password = false) {
        if (v >= text_.size()) return v;
        if (auto q = opening_quote(text_, v)) {
            const std::size_t open = v + q->slashes;
            const std::size_t closed = close(open, *q);
            const std::size_t end = closed == npos ? text_.size() : closed;
            const bool json = outer_key && q->mark == '"' && q->slashes == 0 && closed != npos;
            return add(v, end, q->mask(), json, password);
        }
        const std::size_t end = text_[v] == '{' || text_[v] == '[' ? nested_end(text_, v) : bare_end(text_, v, ends);
        return end == v ? v : add(v, end, std::move(bare_mask));  // no value here, as in `"token":,`
    }

    std::size_t add(std::size_t begin, std::size_t end, std::string mask, bool json_string = false,
                    bool password = false) {
        if (end > begin) found_.push_back({begin, end, std::move(mask), json_string, password});
        return end;
    }

    std::string_view text_;
    bool words_, bearer_;
    std::vector<Finding> found_;
    std::optional<InnerQuotes> inner_quotes_;
};

// Addresses lose their user information: "scheme://user:pass@host" keeps
// "scheme://host".
std::string drop_user_info(std::string_view text) {
    std::string out;
    std::size_t i = 0;
    for (std::size_t at = text.find("://"); at != npos; at = text.find("://", at + 3)) {
        const std::size_t host = at + 3;
        std::size_t end = host;
        while (end < text.size() && !is_space(text[end]) && std::strchr("/?#\\\"'<>(){}", text[end]) == nullptr) ++end;
        const std::size_t user_end = text.substr(host, end - host).rfind('@');
        if (user_end == npos) continue;
        out.append(text.substr(i, host - i));
        i = host + user_end + 1;
    }
    out.append(text.substr(i));
    return out;
}

std::string replaced(std::string_view text, const std::vector<Finding>& found) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    for (const Finding& f : found) {
        out.append(text.substr(i, f.begin - i));
        out += f.mask;
        i = f.end;
    }
    out.append(text.substr(i));
    return out;
}

}  // namespace

std::string redact_secrets(std::string_view text, bool bearer) {
    const std::string plain = drop_user_info(text);
    return replaced(plain, Scan(plain, true, bearer).run());
}

std::string redact_array_elements(std::string_view text, std::span<const std::size_t> places) {
    std::vector<Finding> found;
    std::size_t i = skip_space(text, 0);
    if (places.empty() || i >= text.size() || text[i] != '[') return std::string(text);
    for (std::size_t index = 0;; ++index) {
        const std::size_t v = skip_space(text, i + 1);
        if (v >= text.size() || text[v] == ']') break;
        std::size_t end;
        if (text[v] == '"') end = std::min(closing(text, v, {'"', 0}), text.size());
        else if (text[v] == '{' || text[v] == '[') end = nested_end(text, v);
        else end = bare_end(text, v, kJsonEnds);
        if (end == v) break;
        for (std::size_t p : places) {
            if (p == index) found.push_back({v, end, "\"***\""});
        }
        i = skip_space(text, end);
        if (i >= text.size() || text[i] != ',') break;
    }
    return replaced(text, found);
}

std::vector<SecretString> secret_strings(std::string_view json_text) {
    std::vector<SecretString> out;
    for (const Finding& f : Scan(json_text, false).run()) {
        if (!f.json_string) continue;
        if (auto value = json::from_text<std::string>(json_text.substr(f.begin, f.end - f.begin))) {
            out.push_back({std::move(*value), f.password});
        }
    }
    return out;
}

}  // namespace quelvar::backend
