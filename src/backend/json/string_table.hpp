#pragma once
// Byte classes of the string scanners.
namespace quelvar::json {

// Bytes that a string may hold as they are (not '"', '\\' or a control).
struct PlainTable {
    bool plain[256];
    constexpr PlainTable() : plain{} {
        for (int c = 0x20; c < 256; ++c) plain[c] = c != '"' && c != '\\';
    }
};
constexpr PlainTable kPlain;

}  // namespace quelvar::json
