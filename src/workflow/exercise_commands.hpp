#pragma once
// The exercises (tax years) that the office can consult and enable. Which
// user may enable which year is the backend's decision alone.
#include <cstdint>
#include <string>

#include "backend/result.hpp"
#include "workflow/exercise_records.hpp"

namespace quelvar::workflow {

Result<ExerciseResponse> get_exercises(const std::string& url);
Result<ExerciseEnableResponse> enable_exercise(const std::string& url, std::uint16_t year);

}  // namespace quelvar::workflow
