#pragma once
// A JSON object with one member holding a byte array, {"key":[1,2,255]},
// written from the bytes while it is sent: an uploaded file is never held a
// second time as JSON text.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "backend/http/http.hpp"

namespace quelvar::http {

class ByteArrayBody : public BodySource {
public:
    // `bytes` must outlive the body.
    ByteArrayBody(std::string_view key, std::span<const std::uint8_t> bytes);

    std::uint64_t size() const override { return size_; }
    void restart() override;
    std::size_t read(char* out, std::size_t room) override;

private:
    enum class Stage { Head, Bytes, Tail, Done };
    void refill();

    std::string head_;
    std::span<const std::uint8_t> bytes_;
    std::uint64_t size_ = 0;
    Stage stage_ = Stage::Head;
    std::size_t next_byte_ = 0;
    std::string piece_;  // text not yet handed out
    std::size_t piece_at_ = 0;
};

}  // namespace quelvar::http
