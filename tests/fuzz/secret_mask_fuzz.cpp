// The masking of known secrets over any text and any secret: it never
// crashes; a secret echoed as a whole JSON string, in Python's single quotes
// or form-encoded after a key never shows in its command's texts; a long one
// never shows in a sentence of a later command either, beside any
// punctuation, HTML-escaped, as Python bytes, form-encoded, or cut by a
// head's end, where a short one leaves the sentence as it was.
//   input: one byte of flags, one byte of the secret's length, the secret,
//   then the text to mask.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "backend/json/utf8.hpp"
#include "backend/known_secrets.hpp"
#include "backend/text.hpp"
#include "../fixtures/python_bytes.hpp"

using namespace quelvar;
using namespace quelvar::backend;

namespace {

const char kHex[] = "0123456789ABCDEF";

std::string escaped(std::string_view s, std::string_view marks) {
    std::string out;
    for (char c : s) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20) {
            out += "\\u00";
            out += kHex[u >> 4];
            out += kHex[u & 15];
            continue;
        }
        if (c == '\\' || marks.find(c) != std::string_view::npos) out += '\\';
        out += c;
    }
    return out;
}

std::string percent(std::string_view s) {
    std::string out;
    for (char c : s) {
        const auto u = static_cast<unsigned char>(c);
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9')) {
            out += c;
        } else {
            out += '%';
            out += kHex[u >> 4];
            out += kHex[u & 15];
        }
    }
    return out;
}

// HTML's escapes, letters beyond ASCII by name where HTML has one at hand.
std::string html(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '&') out += "&AMP;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '"') out += "&quot;";
        else if (c == '\'') out += "&#39;";
        else if (s.substr(i, 2) == "\u00f1") out += "&ntilde;", ++i;
        else if (s.substr(i, 2) == "\u00e1") out += "&aacute;", ++i;
        else out += c;
    }
    return out;
}

// A form's encoding: blanks as '+'.
std::string form(std::string_view s) {
    std::string out;
    for (char c : s) {
        const auto u = static_cast<unsigned char>(c);
        if (c == ' ') out += '+';
        else if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9')) out += c;
        else out += '%', out += kHex[u >> 4], out += kHex[u & 15];
    }
    return out;
}

// A secret that can show: not blank alone, no mask's star, no control
// character (Python would write those as \x escapes), valid UTF-8.
bool plain(std::string_view s) {
    if (s.find_first_not_of(" \t") == std::string_view::npos || s.find('*') != std::string_view::npos) return false;
    for (char c : s) {
        if (static_cast<unsigned char>(c) < 0x20) return false;
    }
    return json::is_valid_utf8(s);
}

// Whether `needle` and its trimmed form occur once in `hay`: else the text
// around the echo spells the secret too, and masking there is right.
bool once(std::string_view hay, std::string_view needle) {
    for (std::string_view n : {needle, trim_unicode(needle)}) {
        std::size_t count = 0;
        for (std::size_t at = hay.find(n); at != std::string_view::npos; at = hay.find(n, at + 1)) ++count;
        if (count != 1) return false;
    }
    return true;
}

void check(std::string_view secret, const std::string& before, const std::string& spelled, const std::string& after) {
    if (!once(before + std::string(secret) + after, secret)) return;
    if (mask_known_secrets(before + spelled + after) != before + "***" + after) std::abort();
}

std::size_t characters(std::string_view s) {
    std::size_t n = 0;
    for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const std::uint8_t flags = data[0];
    const std::size_t length = data[1] < size - 2 ? data[1] : size - 2;
    const std::string_view secret(reinterpret_cast<const char*>(data) + 2, length);
    const std::string_view text(reinterpret_cast<const char*>(data) + 2 + length, size - 2 - length);

    forget_secrets_for_tests();
    remember_secret(secret, flags & 1 ? SecretKind::Machine : SecretKind::Chosen);
    (void)mask_known_secrets(text);
    (void)redact_composed(text);

    if (plain(secret)) {
        check(secret, "{\"input\":\"", escaped(secret, "\""), "\"}");
        check(secret, "input_value='", escaped(secret, "'"), "', x");
        check(secret, "a=1&clave=", percent(secret), "&b=2");
        // A later command: a long secret still hides where it stands whole;
        // a short one no longer counts.
        begin_command_secrets();
        const std::string before = "La clave (", after = ") no sirve";
        if (characters(secret) >= kLongSecret) {
            check(secret, before, std::string(secret), after);
            // Beside punctuation and blanks beyond ASCII, or in one of the
            // spellings a page, a form or a Python log writes, as the flags
            // choose.
            switch ((flags >> 1) % 5) {
                case 0: check(secret, "La clave \u00ab", std::string(secret), "\u00bb\u00a0no sirve"); break;
                case 1: check(secret, "<pre>", html(secret), "</pre>"); break;
                case 2: check(secret, "Cuerpo: b'", quelvar::test::python_bytes_repr(secret), "'"); break;
                case 3: check(secret, "Cuerpo recibido: ", form(secret), " fin"); break;
                default: check(secret, "state=%7B%22s%22%3A%20%22", percent(escaped(secret, "\"")), "%22%7D");
            }
            // A head cut inside it hides what it shows: cut at a character's
            // start that the flags choose.
            std::size_t cut = 1 + (flags >> 4) * (secret.size() - 1) / 16;
            while (cut < secret.size() && (static_cast<unsigned char>(secret[cut]) & 0xC0) == 0x80) ++cut;
            const std::string_view part = secret.substr(0, cut);
            if (cut < secret.size() && !trim_unicode(part).empty() &&
                mask_known_secrets("Clave " + std::string(part), true) != "Clave ***") {
                std::abort();
            }
        } else {
            const std::string sentence = before + std::string(secret) + after;
            if (mask_known_secrets(sentence) != sentence) std::abort();
        }
    }
    return 0;
}
