#include "backend/http/byte_array_sink.hpp"

#include <utility>

#include "backend/json/codec.hpp"

namespace quelvar::http {
namespace {

bool digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

void ByteArraySink::take(std::string_view piece) {
    for (std::size_t i = 0; i < piece.size(); ++i) {
        const char c = piece[i];
        bool fits = false;
        switch (stage_) {
            case Stage::Start:
                fits = c == '[';
                if (fits) stage_ = Stage::Opened;
                break;
            case Stage::Opened:
            case Stage::Comma:
                if (digit(c)) {
                    fits = true;
                    number_ = unsigned(c - '0');
                    stage_ = Stage::Number;
                } else if (c == ']' && stage_ == Stage::Opened) {
                    fits = true;
                    stage_ = Stage::Closed;
                }
                break;
            case Stage::Number:
                if (digit(c)) {
                    // No leading zero and nothing over 255: the reader's to judge.
                    fits = number_ != 0 && number_ * 10 + unsigned(c - '0') <= 255;
                    if (fits) number_ = number_ * 10 + unsigned(c - '0');
                } else if (c == ',' || c == ']') {
                    fits = true;
                    bytes_.push_back(std::uint8_t(number_));
                    stage_ = c == ',' ? Stage::Comma : Stage::Closed;
                }
                break;
            case Stage::Closed:
                break;
            case Stage::Text:
                text_.append(piece.substr(i));
                return;
        }
        if (!fits) {
            keep_as_text(piece.substr(i));
            return;
        }
    }
}

void ByteArraySink::keep_as_text(std::string_view rest) {
    std::string text;
    if (stage_ != Stage::Start) {
        // Every byte read so far with its comma, as the body wrote it.
        text = "[";
        json::append_byte_texts(text, bytes_);
        if (stage_ == Stage::Number) text += std::to_string(number_);  // it has no leading zero
        if (stage_ == Stage::Closed) {
            if (!bytes_.empty()) text.pop_back();
            text += ']';
        }
    }
    std::vector<std::uint8_t>().swap(bytes_);
    text.append(rest);
    text_ = std::move(text);
    stage_ = Stage::Text;
}

std::optional<std::vector<std::uint8_t>> ByteArraySink::bytes() && {
    if (stage_ != Stage::Closed) return std::nullopt;
    return std::move(bytes_);
}

std::string ByteArraySink::text() && {
    if (stage_ != Stage::Text) keep_as_text({});
    return std::move(text_);
}

}  // namespace quelvar::http
