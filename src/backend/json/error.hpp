#pragma once
// A reading failure of the JSON reader: its message and where it happened.
#include <cstddef>
#include <string>

namespace quelvar::json {

struct Error {
    std::string message;
    size_t line = 0, column = 0;  // 1-based line; column counts the bytes consumed on that line

    std::string with_position() const {
        return message + " at line " + std::to_string(line) + " column " + std::to_string(column);
    }
};

}  // namespace quelvar::json
