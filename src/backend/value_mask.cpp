#include "backend/value_mask.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <unordered_set>

#include "backend/html_references.hpp"
#include "backend/json/string_table.hpp"
#include "backend/json/utf8.hpp"
#include "backend/text.hpp"
#include "backend/word_class.hpp"

namespace quelvar::backend {
namespace {

constexpr std::size_t npos = std::string_view::npos;
constexpr std::string_view kMask = "***";
// Strings are read inside strings down to this depth.
constexpr int kDepth = 4;
// Percent, form and HTML spellings are read one inside another this many
// times over: an address carried in the query of another, and once more.
constexpr int kSpellings = 3;
// The spellings made at each of those steps stay within this many times the
// text, plus a little: a text with every kind of escape everywhere costs a few
// passes, not one per way of reading it.
constexpr std::size_t kSpellingFactor = 4;
constexpr std::size_t kSpellingSlack = 64 * 1024;

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_space(char c) { return is_blank(c) || c == '\n' || c == '\r'; }

// A text as read at some depth: the raw text, or the decoded content of a
// JSON string in it, with the raw place of each of its bytes.
struct Level {
    std::string_view text;
    // The raw place of each byte, and one more entry where the content ends;
    // none: the bytes are the raw ones from `base` on.
    const std::uint32_t* map = nullptr;
    std::size_t base = 0;

    std::size_t raw(std::size_t x) const { return map ? map[x] : base + x; }
    // Where the raw bytes behind text[x] end: the bytes that one escape
    // stands for share them.
    std::size_t raw_end(std::size_t x) const {
        if (!map) return base + x + 1;
        std::size_t k = x + 1;
        while (k < text.size() && map[k] == map[x]) ++k;
        return map[k];
    }
    Level part(std::size_t b, std::size_t e) const {
        return map ? Level{text.substr(b, e - b), map + b, 0} : Level{text.substr(b, e - b), nullptr, base + b};
    }
};

// Four hexadecimal digits at text[at], before `end`, or -1.
int code_unit(std::string_view text, std::size_t at, std::size_t end) {
    return at + 4 > end ? -1 : hex4_value(text.substr(at, 4));
}

// The JSON escape at text[i], before `end`: its length and the character
// it stands for, or 0 when there is none (a backslash before anything else
// stays as it is). A lone surrogate stands for U+FFFD.
std::size_t escape_at(std::string_view text, std::size_t i, std::size_t end, char32_t& c) {
    if (text[i] != '\\' || i + 1 >= end) return 0;
    if (text[i + 1] != 'u') {
        const int plain = json::escaped_char(text[i + 1]);
        if (plain < 0) return 0;
        c = static_cast<char32_t>(plain);
        return 2;
    }
    const int high = code_unit(text, i + 2, end);
    if (high < 0) return 0;
    if (high >= 0xD800 && high < 0xDC00 && i + 8 <= end && text[i + 6] == '\\' && text[i + 7] == 'u') {
        const int low = code_unit(text, i + 8, end);
        if (low >= 0xDC00 && low < 0xE000) {
            c = 0x10000 + ((static_cast<char32_t>(high) - 0xD800) << 10) + (static_cast<char32_t>(low) - 0xDC00);
            return 12;
        }
    }
    c = high >= 0xD800 && high < 0xE000 ? 0xFFFD : static_cast<char32_t>(high);
    return 6;
}

// `digits` hexadecimal digits at text[at], before `end`, or -1.
long hex_digits(std::string_view text, std::size_t at, std::size_t digits, std::size_t end) {
    if (at + digits > end) return -1;
    long v = 0;
    for (std::size_t k = at; k < at + digits; ++k) {
        const int d = hex_value(text[k]);
        if (d < 0) return -1;
        v = v * 16 + d;
    }
    return v;
}

// The escape of a Python string's text (as validators quote the input they
// refuse) at text[i], before `end`: its length and the character it stands
// for, or 0 when there is none.
std::size_t python_escape_at(std::string_view text, std::size_t i, std::size_t end, char32_t& c) {
    if (text[i] != '\\' || i + 1 >= end) return 0;
    std::size_t digits = 0;
    switch (text[i + 1]) {
        case '\\': case '\'': case '"': c = static_cast<unsigned char>(text[i + 1]); return 2;
        case 'n': c = '\n'; return 2;
        case 'r': c = '\r'; return 2;
        case 't': c = '\t'; return 2;
        case 'a': c = '\a'; return 2;
        case 'b': c = '\b'; return 2;
        case 'f': c = '\f'; return 2;
        case 'v': c = '\v'; return 2;
        case 'x': digits = 2; break;
        case 'u': digits = 4; break;
        case 'U': digits = 8; break;
        default: return 0;
    }
    const long v = hex_digits(text, i + 2, digits, end);
    if (v < 0) return 0;
    c = v > 0x10FFFF || (v >= 0xD800 && v < 0xE000) ? 0xFFFD : static_cast<char32_t>(v);
    return 2 + digits;
}

// A percent escape (%XX) at text[i], before `end`, as addresses and forms
// write bytes: its length and the byte, or 0. A character of several bytes
// is several escapes.
std::size_t percent_at(std::string_view text, std::size_t i, std::size_t end, char& byte) {
    if (text[i] != '%') return 0;
    const long v = hex_digits(text, i + 1, 2, end);
    if (v < 0) return 0;
    byte = static_cast<char>(v);
    return 3;
}


// A text's content decoded, each byte with its raw place.
struct Decoded {
    std::string text;
    std::vector<std::uint32_t> map;

    Level level() const { return {text, map.data()}; }
};

// text[begin, end) of a level with its escapes read by `escape`, which
// appends what the escape at a place stands for and gives its length, or 0.
template <class Escape>
Decoded decode_with(const Level& at, std::size_t begin, std::size_t end, Escape&& escape) {
    Decoded d;
    d.text.reserve(end - begin);
    d.map.reserve(end - begin + 1);
    for (std::size_t i = begin; i < end;) {
        const auto from = static_cast<std::uint32_t>(at.raw(i));
        const std::size_t length = escape(at.text, i, end, d.text);
        if (length == 0) d.text += at.text[i++];
        else i += length;
        d.map.resize(d.text.size(), from);
    }
    d.map.push_back(static_cast<std::uint32_t>(at.raw(end)));
    return d;
}

// Escapes that stand for a character, as JSON or Python write them.
template <std::size_t (*Read)(std::string_view, std::size_t, std::size_t, char32_t&)>
std::size_t character_escape(std::string_view text, std::size_t i, std::size_t end, std::string& out) {
    char32_t c = 0;
    const std::size_t length = Read(text, i, end, c);
    if (length != 0) json::append_utf8(out, c);
    return length;
}

Decoded decode(const Level& at, std::size_t begin, std::size_t end) {
    return decode_with(at, begin, end, character_escape<escape_at>);
}

Decoded decode_python(const Level& at, std::size_t begin, std::size_t end) {
    return decode_with(at, begin, end, character_escape<python_escape_at>);
}

// Percent escapes read; with `plus`, plus signs as blanks, as forms write them.
Decoded decode_percent(const Level& at, std::size_t begin, std::size_t end, bool plus) {
    return decode_with(at, begin, end, [plus](std::string_view text, std::size_t i, std::size_t e, std::string& out) {
        if (plus && text[i] == '+') {
            out += ' ';
            return std::size_t{1};
        }
        char byte = 0;
        const std::size_t length = percent_at(text, i, e, byte);
        if (length != 0) out += byte;
        return length;
    });
}

Decoded decode_html(const Level& at, std::size_t begin, std::size_t end) {
    return decode_with(at, begin, end, html_reference_at);
}

// The escape of a Python bytes literal (b'...', as a Python backend logs a
// raw body) at text[i], before `end`: \x is one byte, not a character, and
// \u is no escape there.
std::size_t python_bytes_escape(std::string_view text, std::size_t i, std::size_t end, std::string& out) {
    if (text[i] != '\\' || i + 1 >= end) return 0;
    if (text[i + 1] == 'x') {
        const long v = hex_digits(text, i + 2, 2, end);
        if (v < 0) return 0;
        out += static_cast<char>(v);
        return 4;
    }
    if (text[i + 1] == 'u' || text[i + 1] == 'U') return 0;
    char32_t c = 0;
    const std::size_t length = python_escape_at(text, i, end, c);
    if (length != 0) out += static_cast<char>(c);
    return length;
}

Decoded decode_python_bytes(const Level& at, std::size_t begin, std::size_t end) {
    return decode_with(at, begin, end, python_bytes_escape);
}

// Form values with their escapes read. The values after the '=' signs of
// one run of bytes are the ends of that run, so each run is read once,
// however many ask: runs are asked in order, like RunEnd's.
class FormValues {
public:
    explicit FormValues(std::string_view text) : text_(text) {}

    // text[v, end), where `end` ends v's run, read with plus signs as blanks
    // and as themselves; false when it holds no escape.
    bool read(std::size_t v, std::size_t end, std::string_view& blanks, std::string_view& plain) {
        if (end != end_ || v < begin_) fill(v, end);
        if (!escaped_) return false;
        blanks = std::string_view(blanks_).substr(at_[v - begin_]);
        plain = std::string_view(plain_).substr(at_[v - begin_]);
        return true;
    }

private:
    void fill(std::size_t b, std::size_t e) {
        begin_ = b;
        end_ = e;
        escaped_ = false;
        blanks_.clear();
        plain_.clear();
        // A place inside an escape gets no entry; no '=' stands there.
        at_.assign(e - b + 1, 0);
        for (std::size_t i = b; i < e;) {
            at_[i - b] = plain_.size();
            char byte = 0;
            const std::size_t length = percent_at(text_, i, e, byte);
            if (length != 0 || text_[i] == '+') escaped_ = true;
            if (length == 0) byte = text_[i];
            plain_ += byte;
            blanks_ += byte == '+' && length == 0 ? ' ' : byte;
            i += length == 0 ? 1 : length;
        }
        at_[e - b] = plain_.size();
    }

    std::string_view text_;
    std::size_t begin_ = 1, end_ = 0;
    bool escaped_ = false;
    std::string blanks_, plain_;
    std::vector<std::size_t> at_;
};

// Where the run of bytes outside `stops` that holds a place ends. Places
// are asked in order, so each run is walked once however many ask.
class RunEnd {
public:
    RunEnd(std::string_view text, std::string_view stops) : text_(text) {
        for (char c : stops) stop_[static_cast<unsigned char>(c)] = true;
    }

    std::size_t from(std::size_t v) {
        if (v < begin_ || v > end_) {
            begin_ = end_ = v;
            while (end_ < text_.size() && !stop_[static_cast<unsigned char>(text_[end_])]) ++end_;
        }
        return end_;
    }

private:
    std::string_view text_;
    std::array<bool, 256> stop_{};
    std::size_t begin_ = 1, end_ = 0;
};

// Where the text of a line ends, blanks before its end left out; asked in
// order like RunEnd.
class LineEnd {
public:
    explicit LineEnd(std::string_view text) : text_(text), lines_(text, "\r\n") {}

    std::size_t from(std::size_t v) {
        const std::size_t end = lines_.from(v);
        if (end != line_) {
            line_ = end;
            trimmed_ = end;
            while (trimmed_ > 0 && is_blank(text_[trimmed_ - 1])) --trimmed_;
        }
        return std::max(trimmed_, v);
    }

private:
    std::string_view text_;
    RunEnd lines_;
    std::size_t line_ = npos, trimmed_ = 0;
};

// Where the runs of bytes that one spelling is read in end: an address or a
// form is read up to a blank or a quote, HTML's text up to a tag's mark.
constexpr std::string_view kAddressStops = " \t\r\n\"'<>";
constexpr std::string_view kMarkupStops = "<>";

bool has_percent_escape_in(std::string_view text, std::size_t b, std::size_t e) {
    char byte = 0;
    for (std::size_t i = text.find('%', b); i < e; i = text.find('%', i + 1)) {
        if (percent_at(text, i, e, byte) != 0) return true;
    }
    return false;
}

bool has_plus_in(std::string_view text, std::size_t b, std::size_t e) { return text.find('+', b) < e; }

bool has_html_reference_in(std::string_view text, std::size_t b, std::size_t e) {
    thread_local std::string scratch;
    scratch.clear();
    for (std::size_t i = text.find('&', b); i < e; i = text.find('&', i + 1)) {
        if (html_reference_at(text, i, e, scratch) != 0) return true;
    }
    return false;
}

class Masker {
public:
    Masker(std::string_view raw, const ValueRules& rules) : raw_(raw), rules_(rules), keyed_(rules.keyed) {
        for (const ValueSet* v : rules.values) {
            if (v != nullptr && !v->empty()) values_.push_back(v);
        }
        if (rules.tokens != nullptr && !rules.tokens->empty()) tokens_ = rules.tokens;
    }

    std::string run() {
        // Raw places are kept in 32 bits; a longer text goes unread.
        if ((values_.empty() && tokens_ == nullptr) || raw_.size() >= std::numeric_limits<std::uint32_t>::max()) {
            return std::string(raw_);
        }
        quota_ = raw_.size() * kSpellingFactor + kSpellingSlack;
        read(Level{raw_}, 0, 0, keyed_, true);
        return written();
    }

private:
    // One level: the whole of it as a value, the tokens (unless its parent
    // already looked at the same bytes), the keyed values, the strings it
    // holds, in JSON's quotes and in Python's, and its other spellings.
    // `depth` counts strings inside strings, `spelled` the spellings read one
    // inside another.
    void read(const Level& at, int depth, int spelled, bool whole_is_value, bool search) {
        if (whole_is_value && whole_value(at)) return;
        if (search && tokens_ != nullptr) find_tokens(at, quote_spans(at.text));
        if (keyed_) find_keyed(at);
        read_strings(at, depth, spelled);
        read_single_quoted(at, depth, spelled);
        if (search && spelled < kSpellings) read_spellings(at, depth, spelled, whole_is_value);
    }

    // The level's runs with their percent escapes read, with plus signs as
    // blanks as forms write them, and with their HTML character references
    // read, each read again with every reader: the JSON of an error page or
    // of a query, an address escaped once more inside another's query.
    void read_spellings(const Level& at, int depth, int spelled, bool whole_is_value) {
        const std::string_view t = at.text;
        if (t.find('%') != npos) {
            spell(at, depth, spelled, whole_is_value, kAddressStops, has_percent_escape_in,
                  [](const Level& l, std::size_t b, std::size_t e) { return decode_percent(l, b, e, false); });
        }
        if (t.find('+') != npos) {
            spell(at, depth, spelled, whole_is_value, kAddressStops, has_plus_in,
                  [](const Level& l, std::size_t b, std::size_t e) { return decode_percent(l, b, e, true); });
        }
        if (t.find('&') != npos) spell(at, depth, spelled, whole_is_value, kMarkupStops, has_html_reference_in, decode_html);
    }

    // Each run between `stops` that `has` an escape, decoded and read; a run
    // that is the whole level is a value where the level is.
    template <class Has, class Decode>
    void spell(const Level& at, int depth, int spelled, bool whole_is_value, std::string_view stops, Has&& has,
               Decode&& decode_run) {
        const std::string_view t = at.text;
        for (std::size_t b = 0; b < t.size();) {
            std::size_t e = b;
            while (e < t.size() && stops.find(t[e]) == npos) ++e;
            if (e > b && has(t, b, e)) {
                Decoded d = decode_run(at, b, e);
                if (d.text != t.substr(b, e - b)) {
                    if (spent_[spelled] + d.text.size() > quota_) return;
                    spent_[spelled] += d.text.size();
                    read(d.level(), depth, spelled + 1, whole_is_value && b == 0 && e == t.size(), true);
                }
            }
            b = e + 1;
        }
    }

    // The strings of a level, quoted as read_single_quoted walks them: where
    // each opens and closes, and whether it holds a backslash.
    struct Span {
        std::size_t open, close;
        bool escaped;
    };
    // Walks the strings of a level as a reader of quoted values sees them:
    // calls at(open, close, mark, escaped, bytes) for each string that
    // closes. An apostrophe after a letter or digit opens none, but after a
    // b that begins a word it opens a Python bytes literal. A string that
    // never closes leaves every later mark of its kind escaped, so none of
    // them is walked again. The next mark of each kind is found with memchr.
    template <typename At>
    static void walk_quoted(std::string_view t, At&& at) {
        std::size_t next_double = t.find('"'), next_single = t.find('\'');
        for (std::size_t i = 0;; ++i) {
            if (next_double < i) next_double = t.find('"', i);
            if (next_single < i) next_single = t.find('\'', i);
            i = std::min(next_double, next_single);
            if (i >= t.size()) break;
            const char mark = t[i];
            const bool bytes = i > 0 && (t[i - 1] == 'b' || t[i - 1] == 'B') && !word_before(t, i - 1);
            if (mark == '\'' && !bytes && word_before(t, i)) continue;
            bool escaped = false;
            std::size_t k = i + 1;
            for (; k < t.size() && t[k] != mark; ++k) {
                if (t[k] == '\\') {
                    escaped = true;
                    ++k;
                }
            }
            if (k >= t.size()) {
                (mark == '"' ? next_double : next_single) = npos;
                continue;
            }
            at(i, k, mark, escaped, bytes);
            i = k;
        }
    }

    static std::vector<Span> quote_spans(std::string_view t) {
        std::vector<Span> spans;
        if (t.find('\\') == npos) return spans;  // no string is read decoded
        walk_quoted(t, [&](std::size_t open, std::size_t close, char, bool escaped, bool) {
            spans.push_back({open, close, escaped});
        });
        return spans;
    }

    // Whether text[b, e) runs from inside a string read decoded out past one
    // of its quotes: its bytes there are the escapes' and spell nothing.
    static bool straddles(const std::vector<Span>& spans, std::size_t b, std::size_t e) {
        auto holding = [&](std::size_t x) -> const Span* {
            auto after = std::upper_bound(spans.begin(), spans.end(), x,
                                          [](std::size_t v, const Span& s) { return v < s.open; });
            if (after == spans.begin()) return nullptr;
            const Span& s = *(after - 1);
            return x <= s.close ? &s : nullptr;
        };
        const Span* first = holding(b);
        const Span* last = holding(e - 1);
        if (first != nullptr && first == last && b > first->open && e - 1 < first->close) return false;
        const bool cut_first = first != nullptr && b != first->open && first->escaped;
        const bool cut_last = last != nullptr && e - 1 != last->close && last->escaped;
        return cut_first || cut_last;
    }

    // The whole as it is (a value may begin or end with blanks), else
    // without the blanks around it.
    bool whole_value(const Level& at) {
        if (candidate(at, 0, at.text.size())) return true;
        std::size_t b = 0, e = at.text.size();
        while (b < e && is_space(at.text[b])) ++b;
        while (e > b && is_space(at.text[e - 1])) --e;
        return (b > 0 || e < at.text.size()) && candidate(at, b, e);
    }

    // Every place where a token stands whole, the longest that ends at each
    // place; and where the text is a head cut from a longer one and this
    // level runs to its cut, the start of a token that the cut left.
    void find_tokens(const Level& at, const std::vector<Span>& spans) {
        const std::size_t tail = tokens_->scan(at.text, [&](std::size_t b, std::size_t e) {
            if (!spans.empty() && straddles(spans, b, e)) return false;
            mark(at, b, e);
            return true;
        });
        if (rules_.cut && tail > 0 && at.raw(at.text.size()) == raw_.size()) {
            mark(at, at.text.size() - tail, at.text.size());
        }
    }

    // Values after a key: a bare JSON value after "key":, a form value after
    // key=, the rest of a line after Name: (a header, or a label and its
    // value). A JSON string after a key is a value of its own.
    void find_keyed(const Level& at) {
        const std::string_view t = at.text;
        RunEnd json_value(t, " \t\r\n,}]\"\\"), form_value(t, " \t\r\n,}]\"\\;&)'<>#");
        LineEnd line(t);
        FormValues forms(t);
        for (std::size_t i = 0; i < t.size(); ++i) {
            const char c = t[i];
            if (c != ':' && c != '=') continue;
            std::size_t k = i;
            while (k > 0 && is_blank(t[k - 1])) --k;
            std::size_t v = i + 1;
            while (v < t.size() && is_blank(t[v])) ++v;
            if (k == 0 || v >= t.size()) continue;
            const char key_end = t[k - 1];
            const bool word_key = word_before(t, k);
            if (t[v] == '"') {
                // A JSON string after a key is a value of its own; after a
                // word, a quote may be where a value written as it is begins.
                if (word_key) candidate(at, v, line.from(v));
                continue;
            }
            if (c == '=') {
                // A form's value ends at its separators; one written as it is
                // may hold blanks and quotes up to the end of its line.
                if (!word_key) continue;
                const std::size_t end = form_value.from(v);
                if (candidate(at, v, end)) continue;
                std::string_view blanks, plain;
                if (forms.read(v, end, blanks, plain) && (is_value(blanks) || is_value(plain))) mark(at, v, end);
                else candidate(at, v, line.from(v));
            } else if (key_end == '"' || key_end == '\'') {
                // After a quoted key, an apostrophe opens a Python string,
                // which read_single_quoted reads whole: the quote alone is
                // no value.
                if (t[v] != '\'') candidate(at, v, json_value.from(v));
            } else if (word_key) {
                candidate(at, v, line.from(v));
            }
        }
    }

    // Each JSON string of the level, a string cut off by the end running to
    // it: a value of its own unless it is a key, read decoded when it holds
    // escapes.
    void read_strings(const Level& at, int depth, int spelled) {
        const std::string_view t = at.text;
        // A Python string with escapes is read decoded (read_single_quoted),
        // and the JSON strings it holds with it. Read here as they stand, its
        // double quotes would open strings across its escapes that no reader
        // sees: in {'detail': '{"a":"{\\"b\\":\\"c"}'}, the string ":\\".
        std::vector<Span> python;
        if (t.find('\'') != npos && t.find('\\') != npos) {
            walk_quoted(t, [&](std::size_t open, std::size_t close, char mark, bool escaped, bool) {
                if (mark == '\'' && escaped) python.push_back({open, close, escaped});
            });
        }
        auto outer = python.begin();
        for (std::size_t i = t.find('"'); i < t.size(); i = t.find('"', i + 1)) {
            while (outer != python.end() && outer->close < i) ++outer;
            if (outer != python.end() && outer->open < i) {
                i = outer->close;
                continue;
            }
            bool escaped = false;
            std::size_t k = i + 1;
            for (; k < t.size() && t[k] != '"'; ++k) {
                if (t[k] == '\\') {
                    escaped = true;
                    ++k;
                }
            }
            const std::size_t end = std::min(k, t.size());
            std::size_t after = end + 1;
            while (after < t.size() && is_space(t[after])) ++after;
            const bool value = after >= t.size() || t[after] != ':';
            if (depth >= kDepth) {
                if (value) candidate(at, i + 1, end);
            } else if (!escaped) {
                if (value) read(at.part(i + 1, end), depth + 1, spelled, true, false);
            } else {
                read(decode(at, i + 1, end).level(), depth + 1, spelled, value, true);
            }
            if (k >= t.size()) break;
            i = k;
        }
    }

    // Each string in single quotes, as Python writes the input a validator
    // refuses (input_value='abc', {'input': 'abc'}) and the bytes it logs
    // (b'abc'): a value of its own, read decoded when it holds escapes. JSON
    // strings are passed over whole: read_strings reads them.
    void read_single_quoted(const Level& at, int depth, int spelled) {
        walk_quoted(at.text, [&](std::size_t i, std::size_t k, char mark, bool escaped, bool bytes) {
            if (mark == '\'') {
                if (depth >= kDepth) candidate(at, i + 1, k);
                else if (!escaped) read(at.part(i + 1, k), depth + 1, spelled, true, false);
                else if (bytes) read(decode_python_bytes(at, i + 1, k).level(), depth + 1, spelled, true, true);
                else read(decode_python(at, i + 1, k).level(), depth + 1, spelled, true, true);
            } else if (escaped && depth < kDepth) {
                // Python writes a value with an apostrophe in double quotes,
                // with escapes that JSON lacks (\x, \U).
                if (bytes) read(decode_python_bytes(at, i + 1, k).level(), depth + 1, spelled, true, true);
                else whole_value(decode_python(at, i + 1, k).level());
            }
        });
    }

    bool is_value(std::string_view text) const {
        for (const ValueSet* v : values_) {
            if (v->contains(text)) return true;
        }
        return false;
    }

    // Masks text[b, e) when it is one of the values.
    bool candidate(const Level& at, std::size_t b, std::size_t e) {
        if (e <= b || !is_value(at.text.substr(b, e - b))) return false;
        mark(at, b, e);
        return true;
    }

    void mark(const Level& at, std::size_t b, std::size_t e) {
        if (ends_.empty()) ends_.assign(raw_.size() + 1, 0);
        const std::size_t rb = at.raw(b);
        ends_[rb] = std::max(ends_[rb], static_cast<std::uint32_t>(at.raw_end(e - 1)));
    }

    std::string written() const {
        if (ends_.empty()) return std::string(raw_);
        std::string out;
        out.reserve(raw_.size());
        for (std::size_t i = 0; i < raw_.size();) {
            if (ends_[i] <= i) {
                out += raw_[i++];
                continue;
            }
            std::size_t end = ends_[i];
            for (std::size_t k = i + 1; k < end; ++k) end = std::max<std::size_t>(end, ends_[k]);
            out += kMask;
            i = end;
        }
        return out;
    }

    std::string_view raw_;
    const ValueRules& rules_;
    bool keyed_;
    std::vector<const ValueSet*> values_;
    const TokenAutomaton* tokens_ = nullptr;
    // The bytes of the spellings made at each step, and the most each may make.
    std::array<std::size_t, kSpellings> spent_{};
    std::size_t quota_ = 0;
    // For each raw place where masked bytes begin, where they end.
    std::vector<std::uint32_t> ends_;
};

}  // namespace

void ValueSet::add(std::string_view value) {
    if (value.empty()) return;
    values_.insert(value);
    if (lengths_.size() <= value.size()) lengths_.resize(value.size() + 1);
    lengths_[value.size()] = true;
}

std::string mask_values(std::string_view text, const ValueRules& rules) { return Masker(text, rules).run(); }

}  // namespace quelvar::backend
