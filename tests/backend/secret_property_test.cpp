// Generated secrets echoed in generated shapes never show, and generated
// sentences without a secret come back as they were, whatever the replies
// before them held. Each run draws new seeds from the clock and prints the
// first; a case runs from its own seed, printed when it fails, and seeds that
// once failed stay in the list below. A fixed number of cases bounds the run.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "backend/json/json.hpp"
#include "backend/json/utf8.hpp"
#include "backend/known_secrets.hpp"
#include "backend/road.hpp"
#include "backend/text.hpp"
#include "fixtures/python_bytes.hpp"

namespace quelvar::backend {
namespace {

constexpr int kCases = 10000;
const std::uint64_t kKeptSeeds[] = {0, 0x5EC12E7, 0x5EC12EC, 0x5EC1308, 0x5EC7E1D, 1797440186203262, 1797551860618116,
                                     1797552522109069};

// This run's first seed: new each run, shown so that a failure can be run
// again and kept above.
std::uint64_t first_seed(std::string_view test) {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto seed = static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(now).count());
    std::cout << "[ seeds    ] " << test << ": " << seed << " to " << seed + kCases - 1 << std::endl;
    return seed;
}

class Gen {
public:
    explicit Gen(std::uint64_t seed) : rng_(seed) {}
    std::size_t below(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_); }
    bool chance(int percent) { return below(100) < static_cast<std::size_t>(percent); }
    template <class T, std::size_t N>
    const T& pick(const T (&items)[N]) {
        return items[below(N)];
    }

private:
    std::mt19937_64 rng_;
};

// The code points of a UTF-8 text (all the texts here are valid).
std::vector<char32_t> code_points(std::string_view s) {
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        const std::size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        char32_t c = n == 1 ? b : n == 2 ? b & 0x1F : n == 3 ? b & 0x0F : b & 0x07;
        for (std::size_t k = 1; k < n; ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out.push_back(c);
        i += n;
    }
    return out;
}

std::string hex(unsigned value, int digits, bool upper = false) {
    static constexpr char kLower[] = "0123456789abcdef", kUpper[] = "0123456789ABCDEF";
    std::string out(static_cast<std::size_t>(digits), '0');
    for (int k = digits - 1; k >= 0; --k, value >>= 4)
        out[static_cast<std::size_t>(k)] = (upper ? kUpper : kLower)[value & 15];
    return out;
}

// The content of a JSON string, as writers spell it: with every character
// beyond ASCII as \u escapes or not, "/" as "\/" or not, or with every
// character at all as a \u escape.
std::string json_content(std::string_view s, bool ascii, bool slash, bool every = false) {
    std::string out;
    for (char32_t c : code_points(s)) {
        if (every && c < 0x10000) {
            out += "\\u" + hex(c, 4);
        } else if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '/' && slash) {
            out += "\\/";
        } else if (c < 0x20) {
            out += c == '\n' ? "\\n" : c == '\r' ? "\\r" : c == '\t' ? "\\t" : "\\u" + hex(c, 4);
        } else if (c >= 0x80 && (ascii || every)) {
            if (c >= 0x10000) {
                out +=
                    "\\u" + hex(0xD800 + ((c - 0x10000) >> 10), 4) + "\\u" + hex(0xDC00 + ((c - 0x10000) & 0x3FF), 4);
            } else {
                out += "\\u" + hex(c, 4, true);
            }
        } else {
            json::append_utf8(out, c);
        }
    }
    return out;
}

// Python's repr of a string: its quote and its content; ascii() when
// `ascii`.
std::pair<char, std::string> python_repr(std::string_view s, bool ascii) {
    const bool has_single = s.find('\'') != std::string_view::npos;
    const char quote = has_single && s.find('"') == std::string_view::npos ? '"' : '\'';
    std::string out;
    for (char32_t c : code_points(s)) {
        if (c == '\\' || c == static_cast<char32_t>(quote)) {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c < 0x20 || c == 0x7F) {
            out += "\\x" + hex(c, 2);
        } else if (c >= 0x80 && ascii) {
            out += c < 0x100 ? "\\x" + hex(c, 2) : c < 0x10000 ? "\\u" + hex(c, 4) : "\\U" + hex(c, 8);
        } else {
            json::append_utf8(out, c);
        }
    }
    return {quote, out};
}

// A form's or an address's encoding: blanks as "+" or as "%20".
std::string form_encoded(std::string_view s, bool plus, bool upper) {
    std::string out;
    for (char c : s) {
        const auto u = static_cast<unsigned char>(c);
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || c == '-' || c == '_' ||
            c == '.' || c == '~') {
            out += c;
        } else if (c == ' ' && plus) {
            out += '+';
        } else {
            out += '%' + hex(u, 2, upper);
        }
    }
    return out;
}

// A secret echoed: the text before it, its spelling, the text after it.
struct Echo {
    std::string before, spelled, after;
};

// A password as people choose them, 1 to 40 characters: ordinary words,
// digits alone, or any characters (marks, blanks, quotes, backslashes,
// letters beyond ASCII), sometimes with blanks at its ends. `longest` bounds
// its characters.
std::size_t characters(std::string_view s) {
    std::size_t n = 0;
    for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

std::string password(Gen& g, std::size_t longest = 40) {
    static const char* const kWords[] = {"mariposa", "contraseña", "secreto", "girasol", "pingüino", "otoño",
                                         "Zacatecas", "árbol",     "canción", "mi",      "perro",    "fido",
                                         "mayo",     "2025",       "abcd",    "efgh",    "1",        "Hola"};
    static const char* const kChars[] = {"a", "b", "x", "Q", "Z", "m",  "ñ", "á", "é", "ü", "Ñ", "0",
                                         "1", "7", "9", " ", "'", "\"", "+", "/", "=", "%", "&", "-",
                                         "_", ".", "@", "!", "?", "\\", ":", ";", "#", "🔑", "<", ">"};
    std::string s;
    switch (g.below(3)) {
        case 0:
            for (std::size_t n = 1 + g.below(4); n > 0; --n) s += (s.empty() ? "" : " ") + std::string(g.pick(kWords));
            break;
        case 1:
            for (std::size_t n = 1 + g.below(12); n > 0; --n) s += static_cast<char>('0' + g.below(10));
            break;
        default:
            for (std::size_t n = 1 + g.below(40); n > 0; --n) s += g.pick(kChars);
            break;
    }
    if (g.chance(20)) s = " " + s;
    if (g.chance(20)) s += " ";
    // Blanks alone show nothing.
    if (s.find_first_not_of(' ') == std::string::npos) s += "k";
    while (characters(s) > longest) {
        s.pop_back();
        while (!s.empty() && (static_cast<unsigned char>(s.back()) & 0xC0) == 0x80) s.pop_back();
        if (!s.empty() && static_cast<unsigned char>(s.back()) >= 0x80) s.pop_back();
    }
    if (s.find_first_not_of(' ') == std::string::npos) s = "k";
    return s;
}

// A session token as backends make them: base64 of 12 to 48 bytes.
std::string token(Gen& g) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const std::size_t bytes = 12 + g.below(37);
    std::string s;
    for (std::size_t n = (bytes * 4 + 2) / 3; n > 0; --n) s += kAlphabet[g.below(64)];
    s.append((3 - bytes % 3) % 3, '=');
    return s;
}

// What may stand right beside a secret and border it: a character of every
// Unicode category that is no letter, mark or digit (Spanish punctuation and
// quotes, blanks of every width, symbols, emoji, U+FFFD, line breaks).
std::string neighbour(Gen& g) {
    static const char* const kBorders[] = {
        " ",        "\u00a0",  "\u2002",  "\u2009",  "\u3000",  "\u200b", "\u2028", "\u00ab",  "\u00bb",
        "\u201c",  "\u201d",  "\u2018",  "\u2019",  "\u00a1",  "\u00bf", "\u2014", "\u2026",  "\u2022",
        "\u00b7",  "\u300c",  "\u300d",  "\u00b0",  "\u00ae",  "\u20ac", "\u00b1", "\u00bd",  "\u2192",
        "\ufffd",  "\U0001F511", "\U0001F600", "(", ")",     "[",       "]",       ",",       ".",       ":",
        ";",        "!",        "?",        "/",        "|",        "\t",     "\n",     "\u055D", "\u060C"};
    return g.pick(kBorders);
}

Echo shaped(Gen& g, const std::string& secret, bool machine, bool whole_allowed) {
    const int shapes = machine ? 9 : 6;
    switch (g.below(static_cast<std::size_t>(shapes))) {
        case 0:  // a JSON string, as frameworks list the input they refuse
            return {R"({"detail":[{"type":"string_too_short","loc":["body","clave"],"input":")",
                    json_content(secret, g.chance(50), g.chance(30), g.chance(15)), R"(","msg":"Demasiado corta"}]})"};
        case 1: {  // Python's repr, inside a message or a dict
            const auto [quote, content] = python_repr(secret, g.chance(30));
            if (g.chance(50)) {
                return {
                    std::string("1 validation error for Login\nclave\n  Value error [type=value_error, input_value=") +
                        quote,
                    content, std::string(1, quote) + ", input_type=str]"};
            }
            return {std::string("{'type': 'value_error', 'input': ") + quote, content,
                    std::string(1, quote) + ", 'loc': ('body', 'clave')}"};
        }
        case 2:  // a form or a query
            return {"Cuerpo recibido: usuario=ana&clave=", form_encoded(secret, g.chance(50), g.chance(50)),
                    "&recordar=si"};
        case 3:  // a header line
            return {"POST /api/auth/login\r\nX-Clave-Usuario: ", secret, "\r\nAccept: */*"};
        case 4:  // key=value, written as it is, at a line's end
            return {"Error de validación: clave=", secret, "\nIntenta de nuevo."};
        case 5:
            if (whole_allowed) return {"", secret, ""};
            return {"Valor recibido: \"", json_content(secret, false, false), "\" rechazado"};
        case 6:  // anywhere in a sentence
            return {"La sesión ", secret, " venció."};
        case 7:  // beside characters of every kind
            return {"La clave " + neighbour(g), secret, neighbour(g) + " no es válida"};
        default:  // an address's query
            return {"No se encontró http://10.0.0.5:8080/api/x?t=", form_encoded(secret, false, g.chance(50)), "&y=1"};
    }
}

// Python's single-quoted spelling, quotes of both kinds in the text: every
// apostrophe escaped.
std::string python_content(std::string_view s) {
    std::string out;
    for (char c : s) {
        if (c == '\\' || c == '\'') out += '\\';
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

// The ways a text is carried inside another: a JSON string, as a framework
// that carries the text of an inner error does; a Python string of a dict's
// repr; an HTML page; a query, percent-encoded or form-encoded; a Python
// bytes repr, as a backend logs a raw body.
enum class Wrap { Json, Python, Html, Percent, Form, Bytes };

struct Wrapping {
    std::string_view open, close;
};
Wrapping wrapping(Wrap w) {
    switch (w) {
        case Wrap::Json: return {R"({"detail":")", R"("})"};
        case Wrap::Python: return {"{'detail': '", "', 'status': 422}"};
        case Wrap::Html: return {"<html><body><h1>Error</h1><pre>", "</pre></body></html>"};
        case Wrap::Percent: return {"Ve a /login?next=", "&y=1"};
        case Wrap::Form: return {"Cuerpo: usuario=ana&error=", "&z=2"};
        default: return {"Cuerpo recibido: b'", "'"};
    }
}

// HTML's escapes, with letters beyond ASCII by name or number at times.
std::string html_escaped(Gen& g, std::string_view s) {
    std::string out;
    for (char32_t c : code_points(s)) {
        switch (c) {
            case '&': out += g.chance(80) ? "&amp;" : "&AMP;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += g.chance(50) ? "&#39;" : "&apos;"; break;
            case 0xF1: out += g.chance(50) ? "&ntilde;" : "&#241;"; break;
            case 0xE1: out += g.chance(50) ? "&aacute;" : "&#xE1;"; break;
            case 0xA0: out += "&nbsp;"; break;
            default: json::append_utf8(out, c);
        }
    }
    return out;
}

std::string nested(Gen& g, std::string_view text, Wrap w) {
    const Wrapping at = wrapping(w);
    std::string inner;
    switch (w) {
        case Wrap::Json: inner = json_content(text, g.chance(40), g.chance(30), g.chance(10)); break;
        case Wrap::Python: inner = python_content(text); break;
        case Wrap::Html: inner = html_escaped(g, text); break;
        case Wrap::Percent: inner = form_encoded(text, false, g.chance(50)); break;
        case Wrap::Form: inner = form_encoded(text, true, g.chance(50)); break;
        case Wrap::Bytes: inner = quelvar::test::python_bytes_repr(text); break;
    }
    return std::string(at.open) + inner + std::string(at.close);
}

std::optional<std::string> html_unescaped(std::string_view s) {
    static const std::pair<std::string_view, std::string_view> kRefs[] = {
        {"&amp;", "&"},  {"&AMP;", "&"},       {"&lt;", "<"},       {"&gt;", ">"},         {"&quot;", "\""},
        {"&#39;", "'"},  {"&apos;", "'"},      {"&ntilde;", "ñ"},   {"&#241;", "ñ"},       {"&aacute;", "á"},
        {"&#xE1;", "á"}, {"&nbsp;", "\u00a0"}};
    std::string out;
    for (std::size_t i = 0; i < s.size();) {
        bool read = false;
        for (const auto& [ref, c] : kRefs) {
            if (s.substr(i).starts_with(ref)) {
                out += c;
                i += ref.size();
                read = true;
                break;
            }
        }
        if (!read) out += s[i++];
    }
    return out;
}

std::optional<std::string> percent_decoded(std::string_view s, bool plus) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size() && hex_value(s[i + 1]) >= 0 && hex_value(s[i + 2]) >= 0) {
            out += static_cast<char>(hex_value(s[i + 1]) * 16 + hex_value(s[i + 2]));
            i += 2;
        } else {
            out += plus && s[i] == '+' ? ' ' : s[i];
        }
    }
    return out;
}

std::optional<std::string> escapes_read(std::string_view inner, bool bytes) {
    std::string out;
    for (std::size_t i = 0; i < inner.size(); ++i) {
        if (inner[i] == '\\' && i + 1 < inner.size()) {
            const char c = inner[++i];
            if (bytes && c == 'x' && i + 2 < inner.size()) {
                out += static_cast<char>(hex_value(inner[i + 1]) * 16 + hex_value(inner[i + 2]));
                i += 2;
            } else {
                out += c == 'n' ? '\n' : c == 'r' ? '\r' : c;
            }
        } else {
            out += inner[i];
        }
    }
    return out;
}

// The text inside one such wrapping, read back; none when the wrapping
// itself changed.
std::optional<std::string> unwrapped(std::string_view text, Wrap w) {
    const Wrapping at = wrapping(w);
    if (text.size() < at.open.size() + at.close.size() || !text.starts_with(at.open) || !text.ends_with(at.close)) {
        return {};
    }
    const std::string_view inner = text.substr(at.open.size(), text.size() - at.open.size() - at.close.size());
    switch (w) {
        case Wrap::Json: {
            auto read = json::from_text<std::string>("\"" + std::string(inner) + "\"");
            if (!read) return {};
            return std::move(*read);
        }
        case Wrap::Python: return escapes_read(inner, false);
        case Wrap::Html: return html_unescaped(inner);
        case Wrap::Percent: return percent_decoded(inner, false);
        case Wrap::Form: return percent_decoded(inner, true);
        default: return escapes_read(inner, true);
    }
}

// Shown is the secret not replaced, or the text around it changed: what
// stands between the two must be masks and blanks alone.
::testing::AssertionResult hidden(const std::string& out, const Echo& e) {
    const bool around =
        out.size() >= e.before.size() + e.after.size() && out.starts_with(e.before) && out.ends_with(e.after);
    if (around) {
        std::string middle = out.substr(e.before.size(), out.size() - e.before.size() - e.after.size());
        // A blank kept beside the mask may be spelled as an escape.
        for (std::size_t at = middle.find("\\u0020"); at != std::string::npos; at = middle.find("\\u0020", at)) {
            middle.replace(at, 6, " ");
        }
        if (middle.find("***") != std::string::npos && middle.find_first_not_of("* ") == std::string::npos) {
            return ::testing::AssertionSuccess();
        }
    }
    return ::testing::AssertionFailure() << "shown as:\n" << out;
}

std::string error_body(std::string_view sentence) {
    return R"({"error":")" + json_content(sentence, false, false) + "\"}";
}

// The two ways a text from outside reaches the page: as the backend's
// "error" string, and as the excerpt of a body without one.
std::string as_error(std::string_view sentence) {
    return redact_composed(error_in_text(error_body(sentence)).value_or("(no error member)"));
}
std::string as_excerpt(std::string_view body) { return redact_composed(truncate_response_text(body)); }

// A secret of 8 characters or more hides in every shape, in a later command
// too and after replies that list many learnt members; a shorter one hides
// where it stands as a whole value in its own command's reply.
void echo_case(std::uint64_t seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    forget_secrets_for_tests();
    Gen g(seed);
    const bool machine = g.chance(30);
    const std::string secret = machine ? token(g) : password(g);
    // The Python wrapping's status is a whole value of the reply as well: a
    // secret spelled 422 rightly hides it too, and the wrapping changes.
    const std::size_t from = secret.find_first_not_of(' '), to = secret.find_last_not_of(' ');
    if (from != std::string::npos && std::string_view(secret).substr(from, to + 1 - from) == "422") return;
    if (machine) {
        remember_secret(secret);
    } else {
        remember_secrets_in(R"({"username":"ana","password":")" + json_content(secret, g.chance(50), false) +
                            R"(","confirmPassword":null})");
    }
    const bool held_long = characters(secret) >= kLongSecret;
    if (held_long && g.chance(50)) {
        // Replies that list more members than either book keeps.
        std::string reply = "[";
        for (std::size_t n = 60 + g.below(20); n > 0; --n) {
            reply += std::string(reply.size() > 1 ? "," : "") + R"({"password":"$2b$10$h)" + std::to_string(n) +
                     R"(","token":"tk-)" + std::to_string(seed) + "-" + std::to_string(n) + "\"}";
        }
        learn_secrets_in(reply + "]");
        if (g.chance(50)) begin_command_secrets();
    }
    bool excerpt = g.chance(40);
    // A short one is a value of its own command's reply; a long one may stand
    // anywhere.
    const Echo e = held_long ? shaped(g, secret, true, !excerpt) : shaped(g, secret, false, !excerpt);
    std::string text = e.before + e.spelled + e.after;
    // Innermost first. A long secret may be carried in any way; a short one
    // hides only as a value, so only in strings.
    std::vector<Wrap> wraps;
    for (std::size_t depth = g.below(4); depth > 0; --depth) {
        static constexpr Wrap kAny[] = {Wrap::Json, Wrap::Json, Wrap::Python, Wrap::Html,
                                        Wrap::Percent, Wrap::Form, Wrap::Bytes};
        wraps.push_back(held_long ? g.pick(kAny) : g.chance(25) ? Wrap::Python : Wrap::Json);
        text = nested(g, text, wraps.back());
    }
    // An excerpt keeps 1,200 characters: a longer text is read as an error.
    excerpt = excerpt && text.size() <= 1200;
    SCOPED_TRACE("secret [" + secret + "] in " + (excerpt ? "excerpt" : "error") + ":\n" + text);
    std::string out = excerpt ? as_excerpt(text) : as_error(text);
    for (auto wrap = wraps.rbegin(); wrap != wraps.rend(); ++wrap) {
        auto inner = unwrapped(out, *wrap);
        ASSERT_TRUE(inner) << "wrapping changed:\n" << out;
        out = std::move(*inner);
    }
    EXPECT_TRUE(hidden(out, e));
    forget_secrets_for_tests();
}

TEST(SecretProperty, EchoedSecretsNeverShow) {
    for (std::uint64_t seed : kKeptSeeds) echo_case(seed);
    const std::uint64_t first = first_seed("echoes");
    for (int i = 0; i < kCases && !HasFailure(); ++i) echo_case(first + static_cast<std::uint64_t>(i));
}

// Sentences of ordinary words, among them the values of earlier replies'
// members whose names hold the words of secrets.
void sentence_case(std::uint64_t seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    forget_secrets_for_tests();
    Gen g(seed);
    static const char* const kKeys[] = {"secretaria",         "token_type", "tokenExpiresAt", "cookieConsent",
                                        "authorizationLevel", "secretos",   "passwordHint",   "tokens_restantes",
                                        "refresh_interval",   "deviceName", "estado",         "Authorization_mode"};
    static const char* const kValues[] = {"Marisol", "bearer", "2025-12-31", "Contadora", "pendiente", "activo",
                                          "Rocío",   "3600",   "sí",         "Basic",     "mascota",   "aceptado"};
    static const char* const kWords[] = {"La",     "usuaria",  "no",    "puede",   "ver",         "clientes",
                                         "el",     "respaldo", "del",   "periodo", "vence",       "esquema",
                                         "sesión", "correo",   "de",    "la",      "declaración", "2025",
                                         "julio",  "token",    "clave", "Estado:"};
    std::vector<std::string> seen;
    for (std::size_t replies = 1 + g.below(3); replies > 0; --replies) {
        std::string reply = "{";
        for (std::size_t n = 1 + g.below(4); n > 0; --n) {
            const std::string value = g.pick(kValues);
            seen.push_back(value);
            reply += "\"" + std::string(g.pick(kKeys)) + "\":\"" + value + "\",";
        }
        reply += R"("token":")" + token(g) + R"("})";
        learn_secrets_in(reply);
    }
    // Short passwords of earlier commands, whatever their shape, among them
    // the sentence's own words; the long one of this one stands nowhere.
    for (std::size_t n = g.below(3); n > 0; --n) {
        const std::string short_one = g.chance(50) ? password(g, kLongSecret - 1) : std::string(g.pick(kWords));
        if (characters(short_one) < kLongSecret) {
            remember_secrets_in(R"({"username":"ana","password":")" + json_content(short_one, false, false) + "\"}");
        }
        begin_command_secrets();
    }
    remember_secrets_in(R"({"username":"ana","password":"Xq7#p-)" + std::to_string(seed) + "\"}");
    std::string sentence;
    for (std::size_t n = 2 + g.below(10); n > 0; --n) {
        if (!sentence.empty()) sentence += g.chance(15) ? ", " : " ";
        sentence += g.chance(40) ? seen[g.below(seen.size())] : std::string(g.pick(kWords));
    }
    if (g.chance(50)) sentence += ".";
    EXPECT_EQ(as_error(sentence), sentence);
    forget_secrets_for_tests();
}

TEST(SecretProperty, SentencesWithoutSecretsComeBackAsTheyWere) {
    for (std::uint64_t seed : kKeptSeeds) sentence_case(seed);
    const std::uint64_t first = first_seed("sentences");
    for (int i = 0; i < kCases && !HasFailure(); ++i) sentence_case(first + static_cast<std::uint64_t>(i));
}

}  // namespace
}  // namespace quelvar::backend
