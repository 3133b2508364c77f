#pragma once
// The key of this start: 16 random bytes, written as 32 hex digits into the
// bridge script and required on every page call. Never stored.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "backend/result.hpp"

namespace quelvar::ui {

class InvokeKey {
public:
    static Result<InvokeKey> generate();                 // from the system's random source
    static InvokeKey from_bytes(const std::array<uint8_t, 16>& bytes);

    const std::string& text() const { return text_; }
    // Compares in time independent of where the texts differ.
    bool accepts(std::string_view candidate) const;

private:
    explicit InvokeKey(std::string text) : text_(std::move(text)) {}
    std::string text_;
};

}  // namespace quelvar::ui
