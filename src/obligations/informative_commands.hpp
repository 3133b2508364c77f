#pragma once
// Commands of the informative declarations: a period's clients with their
// informative obligations, and the change of one client's obligations.
#include <cstdint>
#include <string>

#include "backend/result.hpp"
#include "obligations/informative_records.hpp"

namespace quelvar::obligations {

Result<InformativeClientsResponse> get_informative_clients(const std::string& url, std::uint16_t year,
                                                           std::uint8_t month);
Result<InformativeUpdateResponse> update_informative_obligations(const std::string& url, std::uint64_t clientId,
                                                                 const InformativeObligationsInput& input);

}  // namespace quelvar::obligations
