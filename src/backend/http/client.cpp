#include "backend/http/http.hpp"

namespace quelvar::http {

Result<Response, Error> send(const Request&) { return fail(Error{ErrorKind::Builder, "builder error"}); }
void set_deadline_cap_for_tests(std::optional<std::chrono::milliseconds>) {}

}  // namespace quelvar::http
