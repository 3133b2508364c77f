/*
 * Reads the catalogue of exercises and enables one year, both over the same path: enabling is a
 * POST with a small JSON body. Each call hands its request and its own pair of Spanish error texts
 * to the shared inline_request, which yields the typed reply or an error.
 */
#include "workflow/exercise_commands.hpp"

#include "backend/road.hpp"

namespace quelvar::workflow {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view kPath = "/api/configuracion/ejercicios";

constexpr backend::InlineTexts kCatalogTexts{"El catálogo de ejercicios respondió con HTTP {}",
                                             "La respuesta de ejercicios no es válida: {}"};
constexpr backend::InlineTexts kEnableTexts{"La habilitación respondió con HTTP {}",
                                            "La respuesta de habilitación no es válida: {}", true};

// Serialised through json_fields, so year 2025 is sent as {"year":2025}.
struct EnableBody {
    uint16_t year{};
    static constexpr std::string_view json_name = "EnableBody";
    static auto json_fields() { return json::fields(json::field("year", &EnableBody::year)); }
};

}  // namespace

Result<ExerciseResponse> get_exercises(const std::string& url) {
    return backend::inline_request<ExerciseResponse>({.url = url, .path = std::string(kPath), .limit = 5s,
                                                      .unread = backend::UnreadBody::BodyError},
                                                     kCatalogTexts);
}

// The year goes out unchecked, and the limit is 10 s against the catalogue's 5 s.
Result<ExerciseEnableResponse> enable_exercise(const std::string& url, std::uint16_t year) {
    return backend::inline_request<ExerciseEnableResponse>(
        {.url = url, .method = http::Method::Post, .path = std::string(kPath),
         .body = json::to_json(EnableBody{year}), .limit = 10s, .unread = backend::UnreadBody::BodyError},
        kEnableTexts);
}

}  // namespace quelvar::workflow
