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
    struct Span {
        std::size_t begin = 0, end = 0;
    };
    std::string text;         // the parts, in the order they were made
    std::vector<Span> spans;  // where each part lies in the text, in order

    std::string_view part(std::size_t index) const {
        return std::string_view(text).substr(spans[index].begin, spans[index].end - spans[index].begin);
    }
};

// The parts of `json`, none longer than `limit` bytes; empty when the value
// cannot be cut so (a long string, a long object of small members, or a text
// that is not one JSON value).
JsonParts json_parts(std::string_view json, std::size_t limit);

}  // namespace quelvar::app
