#pragma once
// Commands of a client's obligations: a declaration marked presented or
// pending, and the obligations generated or updated from a period on.
#include <cstdint>
#include <string>

#include "backend/result.hpp"
#include "obligations/obligation_records.hpp"

namespace quelvar::obligations {

Result<DeclarationStatusResponse> update_declaration_status(const std::string& url, std::uint64_t declarationId,
                                                            const std::string& status);
Result<ObligationGenerationResponse> generate_obligations(const std::string& url, std::uint64_t clientId,
                                                          std::uint16_t year, std::uint8_t month);
Result<ObligationGenerationResponse> update_obligations(const std::string& url, std::uint64_t clientId,
                                                        std::uint16_t year, std::uint8_t month);

}  // namespace quelvar::obligations
