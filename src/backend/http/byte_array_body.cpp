#include "backend/http/byte_array_body.hpp"

#include <algorithm>
#include <array>
#include <cstring>

#include "backend/json/json.hpp"

namespace quelvar::http {
namespace {

constexpr std::string_view kTail = "]}";
// Bytes turned into text per piece: a few kilobytes keep curl's buffer full.
constexpr std::size_t kBytesPerPiece = 4096;

std::size_t digits(std::uint8_t b) { return b < 10 ? 1 : b < 100 ? 2 : 3; }

}  // namespace

ByteArrayBody::ByteArrayBody(std::string_view key, std::span<const std::uint8_t> bytes)
    : head_("{" + json::to_json(std::string(key)) + ":["), bytes_(bytes) {
    std::array<std::uint64_t, 256> count{};
    for (std::uint8_t b : bytes_) ++count[b];
    std::uint64_t text = 0;
    for (int b = 0; b < 256; ++b) text += count[b] * digits(std::uint8_t(b));
    size_ = head_.size() + text + (bytes_.empty() ? 0 : bytes_.size() - 1) + kTail.size();
    piece_.reserve(kBytesPerPiece * 4);
}

void ByteArrayBody::restart() {
    stage_ = Stage::Head;
    next_byte_ = 0;
    piece_.clear();
    piece_at_ = 0;
}

void ByteArrayBody::refill() {
    piece_.clear();
    piece_at_ = 0;
    switch (stage_) {
        case Stage::Head:
            piece_ = head_;
            stage_ = Stage::Bytes;
            return;
        case Stage::Bytes: {
            const std::size_t end = std::min(bytes_.size(), next_byte_ + kBytesPerPiece);
            char number[4];
            for (; next_byte_ < end; ++next_byte_) {
                if (next_byte_ > 0) piece_ += ',';
                std::uint8_t b = bytes_[next_byte_];
                std::size_t n = digits(b);
                for (std::size_t i = n; i-- > 0; b /= 10) number[i] = char('0' + b % 10);
                piece_.append(number, n);
            }
            if (next_byte_ == bytes_.size()) stage_ = Stage::Tail;
            return;
        }
        case Stage::Tail:
            piece_ = kTail;
            stage_ = Stage::Done;
            return;
        case Stage::Done:
            return;
    }
}

std::size_t ByteArrayBody::read(char* out, std::size_t room) {
    std::size_t written = 0;
    while (written < room) {
        if (piece_at_ == piece_.size()) {
            if (stage_ == Stage::Done) break;
            refill();
            continue;
        }
        const std::size_t n = std::min(room - written, piece_.size() - piece_at_);
        std::memcpy(out + written, piece_.data() + piece_at_, n);
        piece_at_ += n;
        written += n;
    }
    return written;
}

}  // namespace quelvar::http
