#pragma once
// Known values found where they stand in a text from outside, in every
// spelling a backend writes them in, so that no escaping hides one.
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "backend/token_automaton.hpp"

namespace quelvar::backend {

// Values looked up by their whole text; the texts themselves live elsewhere.
class ValueSet {
public:
    void add(std::string_view value);
    bool contains(std::string_view text) const {
        return text.size() < lengths_.size() && lengths_[text.size()] && values_.contains(text);
    }
    bool empty() const { return values_.empty(); }

private:
    std::unordered_set<std::string_view> values_;
    std::vector<bool> lengths_;
};

struct ValueRules {
    // Masked where they stand as a value: a whole JSON string (read decoded);
    // with `keyed`, also a bare value after "key": or key=, the value of a
    // header line ("Name: value") and the whole text.
    std::vector<const ValueSet*> values;
    bool keyed = false;
    // Masked wherever they stand as a whole token: what borders them is no
    // letter, mark or digit by Unicode's classes.
    const TokenAutomaton* tokens = nullptr;
    // The text is the head of a longer one: a token cut by its end loses
    // the part it shows.
    bool cut = false;
};

// The text with each place that the rules find written as ***; everything
// else is kept byte for byte.
//
// What is read, each as a spelling of the text in one step and each spelling
// again with every reader, down to a few steps: the JSON strings in it with
// their escapes; strings in Python's quotes with Python's escapes, bytes
// (b'...') byte by byte; percent escapes (%XX, however many times applied),
// also with '+' for a blank as forms write it; HTML character references,
// by number and by every name of the HTML standard. A place that runs from a
// string's content out past one of its quotes, where only the escapes spell
// the value, is no place of it. The cost is linear in the text, whatever the
// number of values: one pass of the automaton over each spelling read, and
// the spellings read stay within a few times the text.
std::string mask_values(std::string_view text, const ValueRules& rules);

}  // namespace quelvar::backend
