#include "app/json_parts.hpp"

#include <string>

namespace quelvar::app {
namespace {

constexpr std::size_t kNone = std::string_view::npos;

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::size_t skip_space(std::string_view t, std::size_t at) {
    while (at < t.size() && is_space(t[at])) ++at;
    return at;
}

// Past the closing quote of the string whose opening quote is at `at`.
std::size_t string_end(std::string_view t, std::size_t at) {
    for (std::size_t i = at + 1; i < t.size(); ++i) {
        if (t[i] == '\\') ++i;
        else if (t[i] == '"') return i + 1;
    }
    return kNone;
}

// Past the value that begins at `at`; kNone when none ends there.
std::size_t value_end(std::string_view t, std::size_t at) {
    if (at >= t.size()) return kNone;
    const char first = t[at];
    if (first == '"') return string_end(t, at);
    if (first != '[' && first != '{') {
        std::size_t i = at;
        while (i < t.size() && !is_space(t[i]) && t[i] != ',' && t[i] != ']' && t[i] != '}' && t[i] != ':') ++i;
        return i == at ? kNone : i;
    }
    std::string open;  // the closers still awaited
    for (std::size_t i = at; i < t.size(); ++i) {
        const char c = t[i];
        if (c == '"') {
            i = string_end(t, i);
            if (i == kNone) return kNone;
            --i;
        } else if (c == '[' || c == '{') {
            open.push_back(c == '[' ? ']' : '}');
        } else if (c == ']' || c == '}') {
            if (open.empty() || open.back() != c) return kNone;
            open.pop_back();
            if (open.empty()) return i + 1;
        }
    }
    return kNone;
}

// Writes the parts straight into one text, in the order they are made; the
// spans give them in the order the page takes them. Copying each 3-4 MB
// reply part by part, and again into a growing whole, cost more than cutting.
class Cutter {
public:
    Cutter(std::string_view text, std::size_t limit, JsonParts& out)
        : t_(text), limit_(limit), long_(limit / 8), out_(out) {}

    // Writes the value at [b, e) to `into` with its long arrays left empty;
    // their items go to parts after those already made. False when the value
    // is not well formed or an element cannot fit a part.
    bool value(std::size_t b, std::size_t e, const std::string& path, std::string& into) {
        if (e - b <= long_ || (t_[b] != '[' && t_[b] != '{')) {
            into.append(t_.substr(b, e - b));
            return true;
        }
        if (t_[b] == '{') return object(b, e, path, into);
        into += "[]";
        return items(b, e, path);
    }

private:
    static std::string deeper(const std::string& path, std::string_view step) {
        return path.empty() ? std::string(step) : path + "," + std::string(step);
    }

    std::string& text() { return out_.text; }

    void open_part(const std::string& path) { text().append("[[").append(path).append("],["); }

    void close_part(std::size_t begin, std::size_t slot) {
        text().append("]]");
        out_.spans[slot] = {begin, text().size()};
    }

    std::size_t new_slot() {
        out_.spans.emplace_back();
        return out_.spans.size() - 1;
    }

    // The elements of the array at [b, e), appended in parts to the array at `path`.
    bool items(std::size_t b, std::size_t e, const std::string& path) {
        const std::size_t budget = limit_ > path.size() + 7 ? limit_ - path.size() - 7 : 0;
        std::size_t at = skip_space(t_, b + 1);
        if (at < e && t_[at] == ']') return true;
        std::size_t run_begin = kNone;  // where the open part begins in the text
        std::size_t run_items = 0;      // and where its items begin
        auto flush = [&] {
            if (run_begin == kNone) return;
            close_part(run_begin, new_slot());
            run_begin = kNone;
        };
        for (std::size_t index = 0;; ++index) {
            const std::size_t end = value_end(t_, at);
            if (end == kNone || end >= e) return false;
            const std::string_view item = t_.substr(at, end - at);
            const std::size_t run = run_begin == kNone ? 0 : text().size() - run_items;
            if (run_begin != kNone && run + 1 + item.size() <= budget) {
                text() += ',';
                text().append(item);
            } else if (item.size() <= budget) {
                flush();
                run_begin = text().size();
                open_part(path);
                run_items = text().size();
                text().append(item);
            } else {
                // Too long for a part: the element goes as its own value with
                // its long arrays left empty, and their items follow it.
                flush();
                const std::size_t slot = new_slot();
                std::string own;
                if (!value(at, end, deeper(path, std::to_string(index)), own) || own.size() > budget) return false;
                const std::size_t begin = text().size();
                open_part(path);
                text().append(own);
                close_part(begin, slot);
            }
            at = skip_space(t_, end);
            if (t_[at] == ']') break;
            if (t_[at] != ',') return false;
            at = skip_space(t_, at + 1);
        }
        flush();
        return at + 1 == e;
    }

    bool object(std::size_t b, std::size_t e, const std::string& path, std::string& into) {
        into += '{';
        std::size_t at = skip_space(t_, b + 1);
        if (at < e && t_[at] == '}') return into += '}', true;
        for (;;) {
            if (t_[at] != '"') return false;
            const std::size_t key_end = string_end(t_, at);
            if (key_end == kNone || key_end >= e) return false;
            const std::string_view key = t_.substr(at, key_end - at);
            at = skip_space(t_, key_end);
            if (t_[at] != ':') return false;
            at = skip_space(t_, at + 1);
            const std::size_t end = value_end(t_, at);
            if (end == kNone || end >= e) return false;
            into.append(key).push_back(':');
            if (!value(at, end, deeper(path, key), into)) return false;
            at = skip_space(t_, end);
            if (t_[at] == '}') break;
            if (t_[at] != ',') return false;
            into += ',';
            at = skip_space(t_, at + 1);
        }
        into += '}';
        return at + 1 == e;
    }

    std::string_view t_;
    std::size_t limit_;
    std::size_t long_;  // an array longer than this goes in parts
    JsonParts& out_;
};

}  // namespace

JsonParts json_parts(std::string_view json, std::size_t limit) {
    const std::size_t begin = skip_space(json, 0);
    const std::size_t end = value_end(json, begin);
    if (end == kNone || skip_space(json, end) != json.size()) return {};
    JsonParts out;
    // Each part adds its path and four brackets to its items.
    out.text.reserve(json.size() + json.size() / (limit / 2 + 1) * 64 + 256);
    out.spans.emplace_back();
    Cutter cutter(json, limit, out);
    std::string first;
    if (!cutter.value(begin, end, "", first) || first.size() > limit || out.spans.size() < 2) return {};
    out.spans[0] = {out.text.size(), out.text.size() + first.size()};
    out.text.append(first);
    return out;
}

}  // namespace quelvar::app
