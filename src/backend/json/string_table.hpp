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

// The character that a one-letter escape stands for ("\\n": '\n'), or -1
// for any other letter ('u' included: its character follows in hex).
constexpr int escaped_char(char letter) {
    switch (letter) {
        case '"': return '"';
        case '\\': return '\\';
        case '/': return '/';
        case 'b': return '\b';
        case 'f': return '\f';
        case 'n': return '\n';
        case 'r': return '\r';
        case 't': return '\t';
        default: return -1;
    }
}

}  // namespace quelvar::json
