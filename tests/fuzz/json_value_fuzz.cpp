// The JSON reader over any text as a free value: it never crashes, what it
// reads writes back to a text that reads as the same value, and the value
// passed on as text without a tree is written as the tree is, or refused
// with the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "backend/json/json.hpp"

using namespace quelvar::json;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto as_text = from_text<Value>(text);
    auto as_bytes = from_bytes<Value>(text);
    // Raw bytes are checked for UTF-8 as well: whatever they accept, text accepts.
    if (as_bytes && (!as_text || !(*as_text == *as_bytes))) std::abort();
    auto passed_text = from_text<ValueText>(text);
    auto passed_bytes = from_bytes<ValueText>(text);
    if (passed_text.ok() != as_text.ok() || passed_bytes.ok() != as_bytes.ok()) std::abort();
    if (passed_text && passed_text->text != to_json(*as_text)) std::abort();
    if (passed_bytes && passed_bytes->text != to_json(*as_bytes)) std::abort();
    if (!passed_text && passed_text.error().with_position() != as_text.error().with_position()) std::abort();
    if (!passed_bytes && passed_bytes.error().with_position() != as_bytes.error().with_position()) std::abort();
    if (!as_text) return 0;
    std::string written = to_json(*as_text);
    auto again = from_text<Value>(written);
    if (!again || !(*again == *as_text) || to_json(*again) != written) std::abort();
    return 0;
}
