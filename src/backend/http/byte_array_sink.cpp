#include "backend/http/byte_array_sink.hpp"

#include <algorithm>
#include <utility>

#include "backend/json/json.hpp"

namespace quelvar::http {
namespace {

bool digit(char c) { return c >= '0' && c <= '9'; }

// The reader's white space between tokens.
bool json_blank(char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; }

// What the excerpt trims ahead of the text, as far as single bytes go.
bool ascii_blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

void ByteArraySink::keep_head(std::string_view piece) {
    if (head_more_) return;
    std::size_t i = 0;
    if (head_.empty()) {
        while (i < piece.size() && ascii_blank(piece[i])) ++i;
    }
    const std::size_t room = kHead - head_.size();
    const std::size_t n = std::min(room, piece.size() - i);
    head_.append(piece.substr(i, n));
    for (i += n; i < piece.size(); ++i) {
        if (!ascii_blank(piece[i])) {
            head_more_ = true;
            return;
        }
    }
}

void ByteArraySink::fault(std::string_view rest) {
    // The shortest text that leaves the reader in the same step: an element
    // read ("[0 "), a comma read ("[0,"), the array closed ("[]").
    std::uint64_t at = offset_;
    switch (stage_) {
        case Stage::Start: fault_prefix_ = ""; break;
        case Stage::Opened: fault_prefix_ = "["; break;
        case Stage::Value: fault_prefix_ = "[0 "; break;  // a blank ends the number
        case Stage::Comma: fault_prefix_ = "[0,"; break;
        case Stage::Closed: fault_prefix_ = "[]"; break;
        case Stage::Number:
            fault_prefix_ = number_first_ ? "[" : "[0,";
            // Digits, read before the fault, are all on the fault's line.
            window_ = negative_ ? "-" : "";
            if (digits_ > 0) window_ += std::to_string(number_);  // it has no leading zero but a lone 0
            at = number_at_;
            break;
        case Stage::Fault: return;
    }
    fault_lines_ = lines_;
    fault_column_ = at - line_start_;
    window_.append(rest.substr(0, kFaultWindow - std::min(kFaultWindow, window_.size())));
    std::vector<std::uint8_t>().swap(bytes_);
    stage_ = Stage::Fault;
}

void ByteArraySink::take(std::string_view piece) {
    keep_head(piece);
    if (stage_ == Stage::Fault) {
        if (window_.size() < kFaultWindow) window_.append(piece.substr(0, kFaultWindow - window_.size()));
        return;
    }
    const char* p = piece.data();
    const char* const end = p + piece.size();
    const std::uint64_t base = offset_;
    auto here = [&] { return base + std::uint64_t(p - piece.data()); };
    while (p < end) {
        // Tight runs ("12,255,0,") are taken here, four bytes of room at a
        // time; anything else (blanks, faults, a number cut by the piece's
        // end) goes through the steps below from the same byte.
        while ((stage_ == Stage::Opened || stage_ == Stage::Comma) && end - p >= 4 && digit(*p)) {
            const char* q = p;
            unsigned v = unsigned(*q++ - '0');
            if (digit(*q)) {
                if (v == 0) break;
                v = v * 10 + unsigned(*q++ - '0');
                if (digit(*q)) {
                    v = v * 10 + unsigned(*q++ - '0');
                    if (digit(*q) || v > 255) break;
                }
            }
            if (*q == ',') {
                stage_ = Stage::Comma;
            } else if (*q == ']') {
                stage_ = Stage::Closed;
            } else {
                break;
            }
            bytes_.push_back(std::uint8_t(v));
            p = q + 1;
        }
        if (p == end) break;
        const char c = *p;
        switch (stage_) {
            case Stage::Number:
                if (digit(c)) {
                    // No leading zero and nothing over 255: the reader's to judge.
                    const unsigned v = number_ * 10 + unsigned(c - '0');
                    if ((digits_ > 0 && number_ == 0) || v > 255) break;
                    number_ = v;
                    ++digits_;
                    ++p;
                    continue;
                }
                if (c == '.' || c == 'e' || c == 'E') break;  // a fraction or an exponent
                // A sign with no digit, or below zero: "-0" alone is a byte.
                if (digits_ == 0 || (negative_ && number_ != 0)) break;
                bytes_.push_back(std::uint8_t(number_));
                stage_ = Stage::Value;
                continue;  // the same byte again, after the number
            case Stage::Start:
            case Stage::Opened:
            case Stage::Value:
            case Stage::Comma:
            case Stage::Closed:
                if (json_blank(c)) {
                    if (c == '\n') {
                        ++lines_;
                        line_start_ = here() + 1;
                    }
                    ++p;
                    continue;
                }
                if (stage_ == Stage::Start && c == '[') {
                    stage_ = Stage::Opened;
                    ++p;
                    continue;
                }
                if ((stage_ == Stage::Opened || stage_ == Stage::Comma) && (digit(c) || c == '-')) {
                    number_first_ = stage_ == Stage::Opened;
                    number_at_ = here();
                    negative_ = c == '-';
                    number_ = negative_ ? 0 : unsigned(c - '0');
                    digits_ = negative_ ? 0 : 1;
                    stage_ = Stage::Number;
                    ++p;
                    continue;
                }
                if ((stage_ == Stage::Opened || stage_ == Stage::Value) && c == ']') {
                    stage_ = Stage::Closed;
                    ++p;
                    continue;
                }
                if (stage_ == Stage::Value && c == ',') {
                    stage_ = Stage::Comma;
                    ++p;
                    continue;
                }
                break;
            case Stage::Fault:
                break;
        }
        offset_ = here();
        fault(std::string_view(p, std::size_t(end - p)));
        return;
    }
    offset_ = here();
}

Result<std::vector<std::uint8_t>, ByteArraySink::Refused> ByteArraySink::finish() && {
    if (stage_ == Stage::Closed) return std::move(bytes_);
    fault({});  // the body ended short of a whole array, or went wrong before
    // The reader, run on the text from the fault on, finds the same failure;
    // its place is moved back to where that text began in the body.
    const std::string text = fault_prefix_ + json::lossy_utf8(window_);
    auto read = json::from_text<json::Bytes>(text);
    Refused refused;
    refused.head = std::move(head_);
    refused.more = head_more_;
    if (read) {
        // Only a window cut short of the body's end could read whole; the
        // reader would have gone on into what was left out.
        refused.error = {"EOF while parsing a value", fault_lines_ + 1, fault_column_ + (text.size() - fault_prefix_.size())};
        return fail(std::move(refused));
    }
    json::Error e = std::move(read).error();
    // Back from line and column to the offset in `text`; the prefix holds no
    // line break, so the fault's own line is the text's first.
    std::size_t offset = 0;
    for (std::size_t line = 1; line < e.line && offset < text.size(); ++offset)
        if (text[offset] == '\n') ++line;
    offset = std::min(text.size(), offset + e.column);
    const std::string_view consumed =
        std::string_view(text).substr(fault_prefix_.size(), offset - std::min(offset, fault_prefix_.size()));
    const std::size_t breaks = std::size_t(std::count(consumed.begin(), consumed.end(), '\n'));
    e.line = fault_lines_ + 1 + breaks;
    e.column = breaks == 0 ? fault_column_ + consumed.size() : consumed.size() - consumed.rfind('\n') - 1;
    refused.error = std::move(e);
    return fail(std::move(refused));
}

}  // namespace quelvar::http
