#include "backend/json/key_index.hpp"

namespace quelvar::json {

void KeyIndex::build() {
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

}  // namespace quelvar::json
