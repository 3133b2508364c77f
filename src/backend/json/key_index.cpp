/*
 * Fills the hash table that find() probes and converts a member key between snake_case and
 * camelCase.
 */
#include "backend/json/key_index.hpp"

#include <string>

namespace quelvar::json {

void KeyIndex::build() {
    // At least two slots per entry, so three entries get eight. The empty slots end the probe
    // loops here and in find(), and the power of two lets a mask wrap the index.
    size_t size = 4;
    while (size < entries_.size() * 2) size *= 2;
    slots_.assign(size, Entry{});
    mask_ = size - 1;
    for (const Entry& e : entries_) {
        size_t i = hash(e.key) & mask_;
        while (slots_[i].field >= 0 && slots_[i].key != e.key) i = (i + 1) & mask_;
        if (slots_[i].field < 0) slots_[i] = e;  // a repeated key keeps its first field
    }
}

// The result is a view into scratch, so it holds only until scratch changes.
std::string_view other_case(std::string_view key, std::string& scratch) {
    scratch.clear();
    if (key.find('_') != std::string_view::npos) {
        bool upper = false;
        for (char c : key) {
            if (c == '_') {
                upper = true;
                continue;
            }
            scratch += upper && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
            upper = false;
        }
        return scratch;
    }
    for (char c : key) {
        if (c >= 'A' && c <= 'Z') {
            scratch += '_';
            scratch += static_cast<char>(c - 'A' + 'a');
        } else {
            scratch += c;
        }
    }
    return scratch;
}

}  // namespace quelvar::json
