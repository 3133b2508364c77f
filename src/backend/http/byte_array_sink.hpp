#pragma once
// A reply body that is a JSON array of bytes, [1, 2, 255], read into its
// bytes while it arrives, blanks between its tokens or not: a downloaded file
// is never held whole as JSON text. A body in any other form is judged as
// the reader judges it whole, from no more than the body's head (its excerpt)
// and the text from the fault on, so a fault at the end of a large file costs
// none of the file.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "backend/http/http.hpp"
#include "backend/json/error.hpp"
#include "backend/result.hpp"

namespace quelvar::http {

class ByteArraySink : public BodySink {
public:
    // What a body that is not such an array gives: the reader's failure, with
    // its place in the body's text, and the body's head for its excerpt.
    struct Refused {
        json::Error error;
        std::string head;  // raw bytes from the first non-blank one on
        bool more = false; // something other than blanks came after the head
    };

    void take(std::string_view piece) override;

    // Once the body is in: its bytes, or why it is not an array of bytes.
    Result<std::vector<std::uint8_t>, Refused> finish() &&;

    // Bytes of the head kept for the excerpt: the 1,200 characters it shows
    // many times over, even once the head's secrets are masked.
    static constexpr std::size_t kHead = 256 * 1024;
    // Bytes kept from the fault on: the faulty token is read whole unless it
    // runs on past this (a string or number of a megabyte inside a byte array).
    static constexpr std::size_t kFaultWindow = 1'000'000;

private:
    enum class Stage { Start, Opened, Number, Value, Comma, Closed, Fault };

    void keep_head(std::string_view piece);
    // The body stops being an array of bytes at `rest`'s first byte (or, in
    // a number, at the number's first digit, already read).
    void fault(std::string_view rest);

    Stage stage_ = Stage::Start;
    std::vector<std::uint8_t> bytes_;
    unsigned number_ = 0;          // being read
    unsigned digits_ = 0;          // of it
    bool negative_ = false;        // it began with a minus sign
    bool number_first_ = false;    // it is the first element
    std::uint64_t number_at_ = 0;  // its first digit's offset

    // Where the reading is, for the failure's line and column: the offset of
    // the byte under way, the lines begun before it and where the last began.
    std::uint64_t offset_ = 0;
    std::uint64_t lines_ = 0;
    std::uint64_t line_start_ = 0;

    // From the fault on: the text that puts the reader where the fault found
    // it, the place of the fault and the body from there.
    std::string fault_prefix_;
    std::uint64_t fault_lines_ = 0;
    std::uint64_t fault_column_ = 0;
    std::string window_;

    std::string head_;
    bool head_more_ = false;
};

}  // namespace quelvar::http
