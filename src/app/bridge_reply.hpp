#pragma once
// A page call's answer in the form the bridge hands to the page, made on the
// thread that answered: the main thread then only turns ready pieces into
// script strings. An answer that fits in one piece goes whole, as one text:
// "1" and the reply's JSON, or "0" and the error text. A reply's JSON is
// written in ASCII (json::ascii_json): the engine keeps an all-ASCII string
// at one byte per character, half the cost to make, carry and hold. A longer
// answer goes in pieces of at most kBridgePieceBytes: a reply, where it can,
// as parts that are each a JSON text (see json_parts.hpp), so that the page
// parses it a part at a time; otherwise, like an error text, cut between
// characters. A
// reply that is a byte array, whatever its size, goes as its bytes in base64,
// each piece the text of its own run of bytes: script messages carry texts,
// not bytes, and the page never has to read the array's numbers.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "app/json_parts.hpp"
#include "app/router.hpp"

namespace quelvar::app {

class BridgeReply {
public:
    explicit BridgeReply(Answer answer);

    bool whole() const { return whole_; }
    bool ok() const { return ok_; }
    // The pieces are the base64 texts of a byte-array reply.
    bool bytes() const { return bytes_; }
    // The pieces are the parts of a JSON reply, each a JSON text.
    bool parts() const { return parts_; }
    // Of the reply: its bytes, or its text's.
    std::size_t size() const { return size_; }
    // At least one; a whole answer is its one piece.
    std::size_t count() const { return spans_.size(); }
    std::string_view piece(std::size_t index) const;

private:
    bool whole_ = false;
    bool ok_ = false;
    bool bytes_ = false;
    bool parts_ = false;
    std::size_t size_ = 0;
    std::string text_;
    std::vector<JsonParts::Span> spans_;  // where each piece lies in the text
};

}  // namespace quelvar::app
