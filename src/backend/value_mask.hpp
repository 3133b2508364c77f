#pragma once
// Known values found where they stand in a text from outside, with JSON
// strings read decoded, so that no escaping hides one.
#include <string>
#include <string_view>
#include <vector>

namespace quelvar::backend {

struct ValueRules {
    // Masked where they stand as a value: a whole JSON string (read decoded);
    // with `keyed`, also a bare value after "key": or key=, the value of a
    // header line ("Name: value") and the whole text.
    std::vector<std::string_view> values;
    bool keyed = false;
    // Masked wherever they stand whole, not joined to a letter or digit: in
    // the text as it is, inside its JSON and Python strings read decoded,
    // and with its percent escapes read (once or more, plus signs as blanks
    // or not) or its HTML character references. A place that runs from a
    // string's content out past one of its quotes, where only the escapes
    // spell the value, is no place of it.
    std::vector<std::string_view> tokens;
};

// The text with each place that the rules find written as ***; everything
// else is kept byte for byte. Linear in the text: every JSON string is read
// decoded, down to a few strings inside strings.
std::string mask_values(std::string_view text, const ValueRules& rules);

}  // namespace quelvar::backend
