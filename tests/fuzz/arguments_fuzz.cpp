// The router's argument decoding: the split of a call's argument object into
// its members, then each argument decoded from its raw text for the argument
// types of a few commands. Decoding straight from the raw text must agree
// with decoding the same argument after it was parsed as a value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "backend/auth_records.hpp"
#include "backend/json/json.hpp"
#include "settings/email_configuration_records.hpp"
#include "settings/user_records.hpp"

using namespace quelvar;

template <class T>
void decode(std::string_view raw) {
    auto direct = json::from_argument<T>(raw);
    auto parsed = json::from_text<json::Value>(raw);
    if (!parsed) {
        if (direct) std::abort();  // a raw text that is no JSON value cannot decode
        return;
    }
    auto through_value = json::from_value<T>(*parsed);
    if (static_cast<bool>(direct) != static_cast<bool>(through_value)) std::abort();
    // Failure texts may differ: the raw text is read in the order given, a
    // parsed value in ascending key order.
    if (direct && json::to_json(*direct) != json::to_json(*through_value)) std::abort();
}

void decode_as(uint8_t type, std::string_view raw) {
    switch (type % 9) {
        case 0: decode<std::string>(raw); break;
        case 1: decode<uint8_t>(raw); break;
        case 2: decode<uint16_t>(raw); break;
        case 3: decode<uint64_t>(raw); break;
        case 4: decode<bool>(raw); break;
        case 5: decode<json::Bytes>(raw); break;
        case 6: decode<std::vector<uint64_t>>(raw); break;
        case 7: decode<backend::AuthCredentialsInput>(raw); break;
        default:
            decode<settings::EmailConfigurationInput>(raw);
            decode<settings::CreateUserInput>(raw);
            break;
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    auto members = json::object_members(text);
    auto whole = json::from_text<json::Value>(text);
    if (!members) return 0;
    // What splits is one JSON object; keys come out once each, values last-wins.
    if (!whole || !whole->is_object() || members->size() != whole->size()) std::abort();
    std::set<std::string> keys;
    for (const auto& [key, raw] : *members) {
        if (!keys.insert(key).second) std::abort();
        const json::Value* value = whole->find(key);
        auto own = json::from_text<json::Value>(raw);
        if (!value || !own || !(*own == *value)) std::abort();
        decode_as(data[0], raw);
    }
    return 0;
}
