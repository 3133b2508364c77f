/*
 * Streams a byte array as a JSON object, with its exact length known before any of it is sent. The
 * stages run from Head through Bytes and Tail to Done: each refill makes the next piece of text
 * once read has handed out the last one, and a restart goes back to Head.
 */
#include "backend/http/byte_array_body.hpp"

#include <algorithm>
#include <cstring>

#include "backend/json/json.hpp"

namespace quelvar::http {
namespace {

constexpr std::string_view kTail = "]}";
// Bytes turned into text per piece: a few kilobytes keep curl's buffer full.
constexpr std::size_t kBytesPerPiece = 4096;

}  // namespace

ByteArrayBody::ByteArrayBody(std::string_view key, std::span<const std::uint8_t> bytes)
    : head_("{" + json::to_json(std::string(key)) + ":["), bytes_(bytes) {
    // Every byte's text with its comma, less the last comma.
    size_ = head_.size() + (bytes_.empty() ? 0 : json::byte_texts_size(bytes_) - 1) + kTail.size();
    // A byte takes at most four characters, "255,", so a full piece of bytes fits without growing
    // the string.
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
            const std::size_t count = std::min(bytes_.size() - next_byte_, kBytesPerPiece);
            json::append_byte_texts(piece_, bytes_.subspan(next_byte_, count));
            next_byte_ += count;
            // With 5000 bytes the pieces cover 4096 and 904; the first keeps its last comma, which
            // parts it from the second.
            if (next_byte_ == bytes_.size()) {
                if (!piece_.empty()) piece_.pop_back();  // no comma after the last byte
                stage_ = Stage::Tail;
            }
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
        // A loop, since a refill may give no text: an empty array does, and the tail must still
        // follow.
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
