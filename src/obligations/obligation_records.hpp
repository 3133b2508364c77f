#pragma once
// Records of a declaration's status change and of the generation and update
// of a client's obligations (snake_case and Spanish counters, as the backend
// gives them, both ways).
#include <cstdint>
#include <string>

#include "backend/json/json.hpp"

namespace quelvar::obligations {

struct DeclarationStatusResponse {
    std::uint64_t id{};
    std::string status;
    std::string message;
    static constexpr std::string_view json_name = "DeclarationStatusResponse";
    static auto json_fields() {
        using json::field;
        using R = DeclarationStatusResponse;
        return json::fields(field("id", &R::id), field("status", &R::status), field("message", &R::message));
    }
};

// Body of a generation or update: the period from which the backend works.
struct ObligationPeriodInput {
    std::uint16_t year{};
    std::uint8_t month{};
    static constexpr std::string_view json_name = "ObligationPeriodInput";
    static auto json_fields() {
        using json::field;
        return json::fields(field("year", &ObligationPeriodInput::year),
                            field("month", &ObligationPeriodInput::month));
    }
};

// The counts are the backend's; none is checked or related here.
struct ObligationGenerationResponse {
    std::string message;
    std::uint32_t creadas{};
    std::uint32_t existentes{};
    std::uint32_t actualizadas{};
    std::uint32_t preservadas{};
    std::uint32_t eliminadas{};
    std::uint32_t periodos{};
    std::uint32_t total_calculadas{};
    static constexpr std::string_view json_name = "ObligationGenerationResponse";
    static auto json_fields() {
        using json::field;
        using R = ObligationGenerationResponse;
        return json::fields(field("message", &R::message), field("creadas", &R::creadas),
                            field("existentes", &R::existentes), field("actualizadas", &R::actualizadas),
                            field("preservadas", &R::preservadas), field("eliminadas", &R::eliminadas),
                            field("periodos", &R::periodos), field("total_calculadas", &R::total_calculadas));
    }
};

}  // namespace quelvar::obligations
