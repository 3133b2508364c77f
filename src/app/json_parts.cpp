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

class Cutter {
public:
    Cutter(std::string_view text, std::size_t limit) : t_(text), limit_(limit), long_(limit / 8) {}

    // Writes the value at [b, e) to `out` with its long arrays left empty;
    // their items go to parts after those already made. False when the value
    // is not well formed or an element cannot fit a part.
    bool value(std::size_t b, std::size_t e, const std::string& path, std::string& out) {
        if (e - b <= long_ || (t_[b] != '[' && t_[b] != '{')) {
            out.append(t_.substr(b, e - b));
            return true;
        }
        if (t_[b] == '{') return object(b, e, path, out);
        out += "[]";
        return items(b, e, path);
    }

    std::vector<std::string> parts;

private:
    static std::string deeper(const std::string& path, std::string_view step) {
        return path.empty() ? std::string(step) : path + "," + std::string(step);
    }

    void flush(const std::string& path, std::string& run) {
        if (run.empty()) return;
        parts.push_back(part(path, run));
        run.clear();
    }

    static std::string part(const std::string& path, std::string_view items) {
        std::string out;
        out.reserve(path.size() + items.size() + 7);
        out.append("[[").append(path).append("],[").append(items).append("]]");
        return out;
    }

    // The elements of the array at [b, e), appended in parts to the array at `path`.
    bool items(std::size_t b, std::size_t e, const std::string& path) {
        const std::size_t budget = limit_ > path.size() + 7 ? limit_ - path.size() - 7 : 0;
        std::string run;
        std::size_t index = 0;
        std::size_t at = skip_space(t_, b + 1);
        if (at < e && t_[at] == ']') return true;
        for (;; ++index) {
            const std::size_t end = value_end(t_, at);
            if (end == kNone || end >= e) return false;
            const std::string_view item = t_.substr(at, end - at);
            if (run.size() + 1 + item.size() <= budget) {
                if (!run.empty()) run += ',';
                run.append(item);
            } else if (item.size() <= budget) {
                flush(path, run);
                run.append(item);
            } else {
                // Too long for a part: the element goes as its own value with
                // its long arrays left empty, and their items follow it.
                flush(path, run);
                const std::size_t slot = parts.size();
                parts.emplace_back();
                std::string own;
                if (!value(at, end, deeper(path, std::to_string(index)), own) || own.size() > budget) return false;
                parts[slot] = part(path, own);
            }
            at = skip_space(t_, end);
            if (t_[at] == ']') break;
            if (t_[at] != ',') return false;
            at = skip_space(t_, at + 1);
        }
        flush(path, run);
        return at + 1 == e;
    }

    bool object(std::size_t b, std::size_t e, const std::string& path, std::string& out) {
        out += '{';
        std::size_t at = skip_space(t_, b + 1);
        if (at < e && t_[at] == '}') return out += '}', true;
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
            out.append(key).push_back(':');
            if (!value(at, end, deeper(path, key), out)) return false;
            at = skip_space(t_, end);
            if (t_[at] == '}') break;
            if (t_[at] != ',') return false;
            out += ',';
            at = skip_space(t_, at + 1);
        }
        out += '}';
        return at + 1 == e;
    }

    std::string_view t_;
    std::size_t limit_;
    std::size_t long_;  // an array longer than this goes in parts
};

}  // namespace

JsonParts json_parts(std::string_view json, std::size_t limit) {
    const std::size_t begin = skip_space(json, 0);
    const std::size_t end = value_end(json, begin);
    if (end == kNone || skip_space(json, end) != json.size()) return {};
    Cutter cutter(json, limit);
    std::string first;
    if (!cutter.value(begin, end, "", first) || first.size() > limit || cutter.parts.empty()) return {};
    JsonParts out;
    out.text = std::move(first);
    out.ends.push_back(out.text.size());
    for (const std::string& part : cutter.parts) {
        out.text += part;
        out.ends.push_back(out.text.size());
    }
    return out;
}

}  // namespace quelvar::app
