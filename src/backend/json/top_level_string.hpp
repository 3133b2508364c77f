#pragma once
// One string member of a JSON object, found without building the object: the
// other members are read only to be checked and passed over, so a refusal's
// large body costs no tree. The text must still be one valid JSON value, as
// when it is parsed whole.
#include <optional>
#include <string>
#include <string_view>

#include "backend/json/reader.hpp"

namespace quelvar::json {

// The value of the member `name` when `text` is a JSON object whose member of
// that name is a string; of a name given twice the last one counts, as in a
// parsed object. None when the text is not valid JSON (from `Source::Bytes`:
// invalid UTF-8 in a string included), not an object, or the member is
// missing or not a string. With `head`, the text is the first part of a
// longer one: where it ends before the object does, the member as read up
// to there counts, and a character cut at its end is left out.
std::optional<std::string> top_level_string(std::string_view text, Source source, std::string_view name,
                                            bool head = false);

}  // namespace quelvar::json
