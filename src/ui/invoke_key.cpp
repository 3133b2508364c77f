/*
 * Makes the key from 16 random bytes in hex and checks candidates against it. generate fills the
 * bytes and leaves the spelling to from_bytes, so both give lower-case text of 32 characters.
 */
#include "ui/invoke_key.hpp"

#include <sys/random.h>

#include <cerrno>
#include <cstring>

namespace quelvar::ui {

InvokeKey InvokeKey::from_bytes(const std::array<uint8_t, 16>& bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (uint8_t b : bytes) {
        // High half first: 0xA7 becomes "a7".
        text.push_back(digits[b >> 4]);
        text.push_back(digits[b & 0x0F]);
    }
    return InvokeKey(std::move(text));
}

Result<InvokeKey> InvokeKey::generate() {
    std::array<uint8_t, 16> bytes{};
    size_t filled = 0;
    while (filled < bytes.size()) {
        // May deliver fewer bytes than asked or be interrupted by a signal, so the loop goes on
        // from what is already filled.
        const ssize_t n = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(std::string("cannot read random bytes: ") + std::strerror(errno));
        }
        filled += static_cast<size_t>(n);
    }
    return from_bytes(bytes);
}

bool InvokeKey::accepts(std::string_view candidate) const {
    // Equal lengths keep candidate[i] in range below.
    if (candidate.size() != text_.size()) return false;
    unsigned char diff = 0;
    for (size_t i = 0; i < text_.size(); ++i) diff |= static_cast<unsigned char>(text_[i] ^ candidate[i]);
    return diff == 0;
}

}  // namespace quelvar::ui
