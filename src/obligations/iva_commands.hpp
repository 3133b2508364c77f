#pragma once
// Commands of the balances of VAT in favour: the history, the choice of the
// filing that counts for its period, and manual decreases.
#include <cstdint>
#include <string>

#include "backend/result.hpp"
#include "obligations/iva_records.hpp"

namespace quelvar::obligations {

Result<IvaFavorResponse> get_iva_favor(const std::string& url);
Result<Unit> select_iva_favor_declaration(const std::string& url, std::uint64_t filingId);
Result<Unit> add_iva_favor_manual_movement(const std::string& url, std::uint64_t filingId, const std::string& date,
                                           const std::string& concept_text, std::int64_t amountCents);

}  // namespace quelvar::obligations
