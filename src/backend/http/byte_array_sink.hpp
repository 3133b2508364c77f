#pragma once
// A reply body that is a JSON array of bytes written tight, [1,2,255], read
// into its bytes while it arrives: a downloaded file is never held whole as
// JSON text. A body in any other form (white space, another value, a fault)
// is kept as the text it came as, for the reader to judge as it judges any
// reply.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backend/http/http.hpp"

namespace quelvar::http {

class ByteArraySink : public BodySink {
public:
    void take(std::string_view piece) override;

    // The bytes, when the whole body was such an array; none otherwise.
    std::optional<std::vector<std::uint8_t>> bytes() &&;
    // The body as it came, when bytes() gives none.
    std::string text() &&;

private:
    enum class Stage { Start, Opened, Number, Comma, Closed, Text };
    // Back to the body's text: what was read so far, then `rest`.
    void keep_as_text(std::string_view rest);

    Stage stage_ = Stage::Start;
    std::vector<std::uint8_t> bytes_;
    unsigned number_ = 0;  // being read
    std::string text_;
};

}  // namespace quelvar::http
