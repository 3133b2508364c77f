#include "backend/known_secrets.hpp"

#include <algorithm>
#include <deque>
#include <mutex>
#include <vector>

#include "backend/json/json.hpp"
#include "backend/redact.hpp"

namespace quelvar::backend {
namespace {

constexpr std::size_t kShortest = 4;
// The most recent values are kept; an old one drops out once this many newer
// ones came after it.
constexpr std::size_t kKept = 64;

struct Book {
    std::mutex mutex;
    std::deque<std::string> values;
};

Book& book() {
    static Book b;
    return b;
}

// Each kept value as it is and as the JSON writer escapes it, longest first,
// so that a secret holding another is masked whole.
std::vector<std::string> spellings() {
    std::vector<std::string> out;
    {
        std::lock_guard lock(book().mutex);
        out.assign(book().values.begin(), book().values.end());
    }
    const std::size_t raw = out.size();
    for (std::size_t i = 0; i < raw; ++i) {
        std::string quoted = json::to_json(out[i]);
        std::string escaped = quoted.substr(1, quoted.size() - 2);
        if (escaped != out[i]) out.push_back(std::move(escaped));
    }
    std::sort(out.begin(), out.end(), [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    return out;
}

}  // namespace

void remember_secret(std::string_view value) {
    if (value.size() < kShortest) return;
    std::lock_guard lock(book().mutex);
    auto& values = book().values;
    if (auto known = std::find(values.begin(), values.end(), value); known != values.end()) values.erase(known);
    values.emplace_back(value);
    if (values.size() > kKept) values.pop_front();
}

void remember_secrets_in(std::string_view json_text) {
    for (const std::string& value : secret_strings(json_text)) remember_secret(value);
}

std::string mask_known_secrets(std::string_view text) {
    std::string out(text);
    for (const std::string& secret : spellings()) {
        for (std::size_t at = out.find(secret); at != std::string::npos; at = out.find(secret, at + 3)) {
            out.replace(at, secret.size(), "***");
        }
    }
    return out;
}

std::string redact_for_page(std::string_view text) { return redact_secrets(mask_known_secrets(text)); }

void forget_secrets_for_tests() {
    std::lock_guard lock(book().mutex);
    book().values.clear();
}

}  // namespace quelvar::backend
