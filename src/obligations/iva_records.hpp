/*
 * Holds the history as three parallel lists: contributors, their filings and the balances, with
 * each balance carrying its own movements. The lists refer to one another by numeric ids instead
 * of nesting, so a reader joins them by clientId and filingId. Each record maps its members to
 * wire names in json_fields. The amounts arrive already computed; nothing here adds them up or
 * checks that an id has a match.
 */
#pragma once
// The office's history of VAT balances in favour, as the backend keeps and
// computes it (camelCase both ways; money in signed cents).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "backend/json/json.hpp"

namespace quelvar::obligations {

struct IvaFavorContributor {
    std::uint64_t id{};
    std::string name;
    std::optional<std::string> rfc;
    bool active{};
    bool reviewed{};
    // Signed cents, so 150075 stands for 1500.75 and a negative value can be held.
    std::int64_t currentBalanceCents{};
    static constexpr std::string_view json_name = "IvaFavorContributor";
    static auto json_fields() {
        using json::field;
        using R = IvaFavorContributor;
        return json::fields(field("id", &R::id), field("name", &R::name), field("rfc", &R::rfc),
                            field("active", &R::active), field("reviewed", &R::reviewed),
                            field("currentBalanceCents", &R::currentBalanceCents));
    }
};

// Refers to its contributor through clientId, and is itself referred to by the filingId of
// balances and movements.
struct IvaFavorFiling {
    std::uint64_t id{};
    std::uint64_t clientId{};
    std::uint16_t exercise{};
    std::uint8_t month{};
    std::string period;
    std::string declarationType;
    // This and the next optional members keep a missing value apart from an empty text.
    std::optional<std::string> presentationDate;
    std::optional<std::string> operationNumber;
    std::optional<std::string> periodicity;
    // Text, like previousPeriodCredit, unlike the integer members ending in Cents: it must be
    // parsed before it can be compared with them.
    std::optional<std::string> sourceBalance;
    std::optional<std::string> previousPeriodCredit;
    std::string fileName;
    // Independent of selectedManually as far as this record goes: any combination of the two flags
    // can be held.
    bool selected{};
    bool selectedManually{};
    static constexpr std::string_view json_name = "IvaFavorFiling";
    static auto json_fields() {
        using json::field;
        using R = IvaFavorFiling;
        return json::fields(field("id", &R::id), field("clientId", &R::clientId), field("exercise", &R::exercise),
                            field("month", &R::month), field("period", &R::period),
                            field("declarationType", &R::declarationType),
                            field("presentationDate", &R::presentationDate),
                            field("operationNumber", &R::operationNumber), field("periodicity", &R::periodicity),
                            field("sourceBalance", &R::sourceBalance),
                            field("previousPeriodCredit", &R::previousPeriodCredit), field("fileName", &R::fileName),
                            field("selected", &R::selected), field("selectedManually", &R::selectedManually));
    }
};

struct IvaFavorCreditMovement {
    // Optional, whereas the enclosing balance must have a filing id: a movement may come without
    // one.
    std::optional<std::uint64_t> filingId;
    std::uint16_t exercise{};
    std::uint8_t month{};
    std::string movementType;
    std::optional<std::string> date;
    std::optional<std::string> concept_;  // "concept" is a C++ keyword
    // The four amounts are stored as received; no relation between them is enforced here.
    std::int64_t amountCents{};
    std::int64_t appliedCents{};
    std::int64_t unappliedCents{};
    std::int64_t remainingCents{};
    static constexpr std::string_view json_name = "IvaFavorCreditMovement";
    static auto json_fields() {
        using json::field;
        using R = IvaFavorCreditMovement;
        // The wire name stays "concept" although the member has a trailing underscore, so the C++
        // workaround never shows in the JSON.
        return json::fields(field("filingId", &R::filingId), field("exercise", &R::exercise),
                            field("month", &R::month), field("movementType", &R::movementType),
                            field("date", &R::date), field("concept", &R::concept_),
                            field("amountCents", &R::amountCents), field("appliedCents", &R::appliedCents),
                            field("unappliedCents", &R::unappliedCents),
                            field("remainingCents", &R::remainingCents));
    }
};

// One filing's balance with its movements. remainingCents exists here and on each movement, and
// neither is derived from the other in this record.
struct IvaFavorBalance {
    std::uint64_t clientId{};
    std::uint64_t filingId{};
    std::uint16_t exercise{};
    std::uint8_t month{};
    std::int64_t declaredCents{};
    std::int64_t remainingCents{};
    std::vector<IvaFavorCreditMovement> movements;
    static constexpr std::string_view json_name = "IvaFavorBalance";
    static auto json_fields() {
        using json::field;
        using R = IvaFavorBalance;
        return json::fields(field("clientId", &R::clientId), field("filingId", &R::filingId),
                            field("exercise", &R::exercise), field("month", &R::month),
                            field("declaredCents", &R::declaredCents), field("remainingCents", &R::remainingCents),
                            field("movements", &R::movements));
    }
};

// Root of the reply. Any of the three lists may be empty, so a reader must not assume that a
// contributor has a filing or a balance.
struct IvaFavorResponse {
    std::vector<IvaFavorContributor> contributors;
    std::vector<IvaFavorFiling> declarations;
    std::vector<IvaFavorBalance> balances;
    static constexpr std::string_view json_name = "IvaFavorResponse";
    static auto json_fields() {
        using json::field;
        using R = IvaFavorResponse;
        return json::fields(field("contributors", &R::contributors), field("declarations", &R::declarations),
                            field("balances", &R::balances));
    }
};

}  // namespace quelvar::obligations
