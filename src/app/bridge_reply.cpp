#include "app/bridge_reply.hpp"

#include <glib.h>

#include <algorithm>
#include <utility>

#include "app/json_parts.hpp"
#include "backend/json/utf8.hpp"
#include "ui/page_scripts.hpp"

namespace quelvar::app {
namespace {

// So many bytes make one piece of base64 text.
constexpr std::size_t kBytesPerPiece = ui::kBridgePieceBytes / 4 * 3;

bool continues_character(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Pieces of at most kBridgePieceBytes, never cut inside a character, so
// that every piece becomes a script string of its own without a loss.
std::vector<JsonParts::Span> piece_spans(std::string_view text) {
    std::vector<JsonParts::Span> spans;
    std::size_t start = 0;
    do {
        std::size_t end = std::min(text.size(), start + ui::kBridgePieceBytes);
        // A character takes four bytes at most: at most three to go back.
        for (int back = 0; back < 3 && end < text.size() && continues_character(text[end]); ++back) --end;
        spans.push_back({start, end});
        start = end;
    } while (start < text.size());
    return spans;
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
            const std::size_t begin = text_.size();
            append_base64(text_, data.data() + start, run);
            spans_.push_back({begin, text_.size()});
            start += run;
        } while (start < size_);
        return;
    }
    size_ = answer.text.size();
    if (answer.ok && json::beyond_ascii(answer.text)) answer.text = json::ascii_json(answer.text);
    if (answer.text.size() < ui::kBridgePieceBytes) {
        whole_ = true;
        text_.reserve(answer.text.size() + 1);
        text_.push_back(answer.ok ? '1' : '0');
        text_.append(answer.text);
        spans_.push_back({0, text_.size()});
        return;
    }
    if (answer.ok) {
        JsonParts parts = json_parts(answer.text, ui::kBridgePieceBytes);
        if (!parts.spans.empty()) {
            parts_ = true;
            text_ = std::move(parts.text);
            spans_ = std::move(parts.spans);
            return;
        }
    }
    text_ = std::move(answer.text);
    spans_ = piece_spans(text_);
}

std::string_view BridgeReply::piece(std::size_t index) const {
    return std::string_view(text_).substr(spans_[index].begin, spans_[index].end - spans_[index].begin);
}

}  // namespace quelvar::app
