// A discovery reply datagram (at most 2,048 bytes, read as raw bytes): any
// content is read or refused without crashing, and a server read from it
// writes back to a record that reads the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "backend/discovery.hpp"

using namespace quelvar;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 2048) return 0;
    std::string_view datagram(reinterpret_cast<const char*>(data), size);
    auto server = json::from_bytes<backend::DiscoveryServer>(datagram);
    if (!server) return 0;
    std::string written = json::to_json(*server);
    auto again = json::from_bytes<backend::DiscoveryServer>(written);
    if (!again || json::to_json(*again) != written) std::abort();
    return 0;
}
