// The record engine over any text: a few of the program's records (own,
// optional, defaulted and added members, lists, nested records, byte content)
// read without crashing, and what one reads writes back to a text that reads
// as the same record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "backend/auth_records.hpp"
#include "backend/json/json.hpp"
#include "clients/client_detail_records.hpp"
#include "clients/import_records.hpp"
#include "settings/scan_records.hpp"
#include "workflow/dashboard_records.hpp"

using namespace quelvar;

template <class T>
void round_trip(std::string_view text) {
    for (auto source : {json::Source::Text, json::Source::Bytes}) {
        auto read = source == json::Source::Text ? json::from_text<T>(text) : json::from_bytes<T>(text);
        if (!read) continue;
        std::string written = json::to_json(*read);
        auto again = json::from_text<T>(written);
        if (!again || json::to_json(*again) != written) std::abort();
    }
    auto argument = json::from_argument<T>(text);
    if (argument) {
        std::string written = json::to_json(*argument);
        auto again = json::from_argument<T>(written);
        if (!again || json::to_json(*again) != written) std::abort();
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 7) {
        case 0: round_trip<settings::ScanStatus>(text); break;
        case 1: round_trip<workflow::DashboardResponse>(text); break;
        case 2: round_trip<clients::ClientDetail>(text); break;
        case 3: round_trip<clients::ImportClientsResponse>(text); break;
        case 4: round_trip<backend::AuthResponse>(text); break;
        case 5: round_trip<clients::ImportClientsRequest>(text); break;
        default: round_trip<std::vector<workflow::FielExpiringClient>>(text); break;
    }
    return 0;
}
