#include "app/bridge_reply.hpp"

#include <glib.h>

#include <algorithm>
#include <utility>

#include "app/json_parts.hpp"
#include "ui/page_scripts.hpp"

namespace quelvar::app {
namespace {

// So many bytes make one piece of base64 text.
constexpr std::size_t kBytesPerPiece = ui::kBridgePieceBytes / 4 * 3;

bool continues_character(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Piece ends at most kBridgePieceBytes apart, never inside a character, so
// that every piece becomes a script string of its own without a loss.
std::vector<std::size_t> piece_ends(std::string_view text) {
    std::vector<std::size_t> ends;
    std::size_t start = 0;
    do {
        std::size_t end = std::min(text.size(), start + ui::kBridgePieceBytes);
        // A character takes four bytes at most: at most three to go back.
        for (int back = 0; back < 3 && end < text.size() && continues_character(text[end]); ++back) --end;
        ends.push_back(end);
        start = end;
    } while (start < text.size());
    return ends;
}

void append_base64(std::string& out, const std::uint8_t* data, std::size_t size) {
    const std::size_t at = out.size();
    out.resize(at + (size / 3 + 1) * 4 + 4);  // what GLib asks for without line breaks
    gint state = 0, save = 0;
    gsize written = g_base64_encode_step(data, size, FALSE, out.data() + at, &state, &save);
    written += g_base64_encode_close(FALSE, out.data() + at + written, &state, &save);
    out.resize(at + written);
}

}  // namespace

BridgeReply::BridgeReply(Answer answer) : ok_(answer.ok) {
    if (answer.ok && answer.bytes) {
        bytes_ = true;
        const std::vector<std::uint8_t>& data = *answer.bytes;
        size_ = data.size();
        text_.reserve((size_ + 2) / 3 * 4);
        std::size_t start = 0;
        do {
            const std::size_t run = std::min(kBytesPerPiece, size_ - start);
            append_base64(text_, data.data() + start, run);
            ends_.push_back(text_.size());
            start += run;
        } while (start < size_);
        return;
    }
    size_ = answer.text.size();
    if (answer.text.size() < ui::kBridgePieceBytes) {
        whole_ = true;
        text_.reserve(answer.text.size() + 1);
        text_.push_back(answer.ok ? '1' : '0');
        text_.append(answer.text);
        ends_.push_back(text_.size());
        return;
    }
    if (answer.ok) {
        JsonParts parts = json_parts(answer.text, ui::kBridgePieceBytes);
        if (!parts.ends.empty()) {
            parts_ = true;
            text_ = std::move(parts.text);
            ends_ = std::move(parts.ends);
            return;
        }
    }
    text_ = std::move(answer.text);
    ends_ = piece_ends(text_);
}

std::string_view BridgeReply::piece(std::size_t index) const {
    const std::size_t start = index == 0 ? 0 : ends_[index - 1];
    return std::string_view(text_).substr(start, ends_[index] - start);
}

}  // namespace quelvar::app
