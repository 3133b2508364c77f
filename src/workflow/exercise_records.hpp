/*
 * Describes the two replies about exercises and the option element both of them hold. Each struct
 * pairs its members with JSON keys in json_fields, and the json layer works from that list, so a
 * member left out of it never reaches the JSON. The replies share no base: a member common to both
 * has to be changed in each.
 */
#pragma once
// The backend's catalogue of exercises (tax years); passed to the page
// unchanged under the same keys.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "backend/json/json.hpp"

namespace quelvar::workflow {

// A year that can be enabled.
struct ExerciseOption {
    // The braces zero the number, so a default-constructed option has no indeterminate value and
    // can be compared.
    uint16_t year{};
    std::string kind;
    bool requires_rescan{};

    static constexpr std::string_view json_name = "ExerciseOption";
    // The quoted keys are the contract with the backend and the page; renaming a C++ member is
    // harmless as long as its key stays.
    static auto json_fields() {
        using namespace quelvar::json;
        return fields(field("year", &ExerciseOption::year),
                      field("kind", &ExerciseOption::kind),
                      field("requires_rescan", &ExerciseOption::requires_rescan));
    }

    friend bool operator==(const ExerciseOption&, const ExerciseOption&) = default;
};

struct ExerciseResponse {
    uint16_t protocol_version{};
    std::string data_status;
    uint16_t current_year{};
    // Bare year numbers, while options carries a kind and a rescan flag with each year; nothing
    // here ties the two lists together.
    std::vector<uint16_t> available;
    std::vector<ExerciseOption> options;

    static constexpr std::string_view json_name = "ExerciseResponse";
    static auto json_fields() {
        using namespace quelvar::json;
        return fields(field("protocol_version", &ExerciseResponse::protocol_version),
                      field("data_status", &ExerciseResponse::data_status),
                      field("current_year", &ExerciseResponse::current_year),
                      field("available", &ExerciseResponse::available),
                      field("options", &ExerciseResponse::options));
    }

    // Compares member by member, so the same years in another order count as different.
    friend bool operator==(const ExerciseResponse&, const ExerciseResponse&) = default;
};

// The catalogue's members plus a message.
struct ExerciseEnableResponse {
    uint16_t protocol_version{};
    std::string data_status;
    std::string message;
    uint16_t current_year{};
    std::vector<uint16_t> available;
    std::vector<ExerciseOption> options;

    static constexpr std::string_view json_name = "ExerciseEnableResponse";
    static auto json_fields() {
        using namespace quelvar::json;
        return fields(field("protocol_version", &ExerciseEnableResponse::protocol_version),
                      field("data_status", &ExerciseEnableResponse::data_status),
                      field("message", &ExerciseEnableResponse::message),
                      field("current_year", &ExerciseEnableResponse::current_year),
                      field("available", &ExerciseEnableResponse::available),
                      field("options", &ExerciseEnableResponse::options));
    }

    friend bool operator==(const ExerciseEnableResponse&, const ExerciseEnableResponse&) = default;
};

}  // namespace quelvar::workflow
