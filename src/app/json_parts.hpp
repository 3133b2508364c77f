#pragma once
// A long JSON reply cut into parts that are each a JSON text of their own, so
// that the page parses it a part at a time, between frames, instead of in one
// long step, and never holds the whole text at once.
//
// The first part is the value with every long array left empty. Each further
// part is `[path, items]`: the items to append, in order, to the array that
// `path` (member names and element indexes from the top) leads to in what the
// parts before it built. An element too long for one part comes as its own
// value with its long arrays left empty, and their items follow.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quelvar::app {

struct JsonParts {
    std::string text;               // the parts one after the other
    std::vector<std::size_t> ends;  // where each part ends in the text
};

// The parts of `json`, none longer than `limit` bytes; empty when the value
// cannot be cut so (a long string, a long object of small members, or a text
// that is not one JSON value).
JsonParts json_parts(std::string_view json, std::size_t limit);

}  // namespace quelvar::app
