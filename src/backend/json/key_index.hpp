#pragma once
// Member name -> field number for one record, built once per record type.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quelvar::json {

class KeyIndex {
public:
    void add(std::string_view key, int field) { entries_.push_back({key, field}); }
    void build();
    int find(std::string_view key) const {  // -1 when the record does not declare it
        if (slots_.empty()) return -1;
        for (size_t i = hash(key) & mask_;; i = (i + 1) & mask_) {
            const Entry& e = slots_[i];
            if (e.field < 0) return -1;
            if (e.key == key) return e.field;
        }
    }

private:
    struct Entry {
        std::string_view key;
        int field = -1;
    };
    static size_t hash(std::string_view key) {
        uint64_t h = 1469598103934665603ULL;
        for (unsigned char c : key) h = (h ^ c) * 1099511628211ULL;
        return static_cast<size_t>(h ^ (h >> 29));
    }
    std::vector<Entry> entries_;
    std::vector<Entry> slots_;
    size_t mask_ = 0;
};

// A member key in the other case style: "client_id" <-> "clientId"; the
// result may live in scratch.
std::string_view other_case(std::string_view key, std::string& scratch);

}  // namespace quelvar::json
