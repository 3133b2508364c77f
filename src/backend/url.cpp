/*
 * Parses an absolute URL by the WHATWG state machine and writes it back in normal form. The text
 * is first stripped of controls, then run_parser walks it byte by byte, filling a Parsed;
 * parse_url copies that into the public structure and serialises the href from the same parts.
 * There is no base URL, so a text without a scheme fails. Percent-encoding and host parsing are
 * left to the url_detail helpers, whose host errors are passed on unchanged.
 */
#include "backend/url.hpp"

#include <vector>

#include "backend/url_encode.hpp"
#include "backend/url_host.hpp"

namespace quelvar {
namespace {

using url_detail::EncodeSet;
using url_detail::percent_encode_append;

// Outside 0 to 255, so no input byte, not even 0xFF, is taken for the end.
constexpr int kEof = -1;

// The steps of run_parser. With no base URL to resolve against, there are no states for relative
// references.
enum class State {
    SchemeStart, Scheme, SpecialAuthoritySlashes, SpecialAuthorityIgnoreSlashes, PathOrAuthority, Authority, Host,
    Port, File, FileSlash, FileHost, PathStart, Path, OpaquePath, Query, Fragment
};

std::optional<uint16_t> default_port(std::string_view scheme) {
    if (scheme == "http" || scheme == "ws") return 80;
    if (scheme == "https" || scheme == "wss") return 443;
    if (scheme == "ftp") return 21;
    return std::nullopt;
}

// For these schemes a backslash separates like a slash and the path is never empty. All but file
// also need a host that is not empty.
bool is_special(std::string_view scheme) {
    return scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" || scheme == "ftp" ||
           scheme == "file";
}

bool is_alpha(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(int c) { return c >= '0' && c <= '9'; }
char to_lower(int c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : char(c); }

bool equals_ignore_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (to_lower(static_cast<unsigned char>(a[i])) != to_lower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

// Segments are tested after encoding, so a dot the text spelt as "%2e" must be recognised here;
// otherwise "/a/%2e%2e/b" would keep a step upwards in its path.
bool is_single_dot(std::string_view s) { return s == "." || equals_ignore_case(s, "%2e"); }
bool is_double_dot(std::string_view s) {
    return s == ".." || equals_ignore_case(s, ".%2e") || equals_ignore_case(s, "%2e.") ||
           equals_ignore_case(s, "%2e%2e");
}
bool is_windows_drive_letter(std::string_view s) {
    return s.size() == 2 && is_alpha(static_cast<unsigned char>(s[0])) && (s[1] == ':' || s[1] == '|');
}
bool is_normalized_windows_drive_letter(std::string_view s) { return is_windows_drive_letter(s) && s[1] == ':'; }

// Drops leading and trailing C0 controls and spaces, and every tab and line break.
std::string preprocess(std::string_view text) {
    size_t begin = 0, end = text.size();
    while (begin < end && static_cast<unsigned char>(text[begin]) <= 0x20) ++begin;
    while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 0x20) --end;
    std::string out;
    out.reserve(end - begin);
    for (size_t i = begin; i < end; ++i)
        if (text[i] != '\t' && text[i] != '\n' && text[i] != '\r') out += text[i];
    return out;
}

struct Parsed {
    std::string scheme, username, password;
    std::optional<std::string> host;
    std::optional<uint16_t> port;
    std::vector<std::string> path;  // segments
    // Set for schemes such as "mailto:" that are not followed by a slash; `path` then stays empty
    // and the text is not split into segments.
    std::optional<std::string> opaque_path;
    std::optional<std::string> query, fragment;
};

void shorten_path(Parsed& url) {
    if (url.scheme == "file" && url.path.size() == 1 && is_normalized_windows_drive_letter(url.path[0])) return;
    if (!url.path.empty()) url.path.pop_back();
}

std::string serialize_path(const Parsed& url) {
    if (url.opaque_path) return *url.opaque_path;
    std::string out;
    for (const auto& segment : url.path) {
        out += '/';
        out += segment;
    }
    return out;
}

// Fails at the first error, with no partial result. `buffer` collects the piece being read, and a
// state must empty it before handing on, unless the next one is meant to continue it, as FileHost
// does with a drive letter.
Result<Parsed> run_parser(const std::string& input) {
    Parsed url;
    State state = State::SchemeStart;
    std::string buffer;
    bool at_sign_seen = false, inside_brackets = false, password_token_seen = false;
    const auto size = static_cast<std::ptrdiff_t>(input.size());

    // The end of the input is handed to the states as one more character, so that each can finish
    // its piece. A state that wants the next one to see the same character steps the pointer back,
    // which the loop's increment undoes. Signed, because the pointer may be moved back from the
    // end and compared with size.
    for (std::ptrdiff_t pointer = 0;; ++pointer) {
        const int c = pointer < size ? static_cast<unsigned char>(input[size_t(pointer)]) : kEof;
        auto remaining_starts_with = [&](char ch) {
            return pointer + 1 < size && input[size_t(pointer + 1)] == ch;
        };
        // Computed anew on each turn, since the scheme is known only after its colon; until then
        // it is empty and not special.
        const bool special = is_special(url.scheme);

        switch (state) {
            case State::SchemeStart:
                if (is_alpha(c)) {
                    buffer += to_lower(c);
                    state = State::Scheme;
                } else {
                    return fail("relative URL without a base");
                }
                break;

            case State::Scheme:
                if (is_alpha(c) || is_digit(c) || c == '+' || c == '-' || c == '.') {
                    buffer += to_lower(c);
                } else if (c == ':') {
                    url.scheme = std::move(buffer);
                    // A moved-from string has no guaranteed content, so it is emptied before the
                    // next state appends to it.
                    buffer.clear();
                    // Asks the scheme just stored; `special` was computed before it was set and is
                    // still false here.
                    if (url.scheme == "file") {
                        state = State::File;
                    } else if (is_special(url.scheme)) {
                        state = State::SpecialAuthoritySlashes;
                    } else if (remaining_starts_with('/')) {
                        state = State::PathOrAuthority;
                        ++pointer;
                    } else {
                        url.opaque_path = "";
                        state = State::OpaquePath;
                    }
                } else {
                    // No scheme, and without a base URL nothing to resolve against.
                    return fail("relative URL without a base");
                }
                break;

            case State::SpecialAuthoritySlashes:
                if (c == '/' && remaining_starts_with('/')) {
                    state = State::SpecialAuthorityIgnoreSlashes;
                    ++pointer;
                } else {
                    state = State::SpecialAuthorityIgnoreSlashes;
                    --pointer;
                }
                break;

            case State::SpecialAuthorityIgnoreSlashes:
                if (c != '/' && c != '\\') {
                    state = State::Authority;
                    --pointer;
                }
                break;

            case State::PathOrAuthority:
                if (c == '/') {
                    state = State::Authority;
                } else {
                    state = State::Path;
                    --pointer;
                }
                break;

            case State::Authority:
                if (c == '@') {
                    // An earlier "@" turned out to belong to the credentials, so it is put back in
                    // encoded form. For "u:p@q@h" the first "@" gives user "u" and password "p",
                    // and the second adds "%40q" to the password.
                    if (at_sign_seen) buffer.insert(0, "%40");
                    at_sign_seen = true;
                    for (char ch : buffer) {
                        // Only the first colon divides user from password. The flag outlives this
                        // loop, so what a later "@" brings continues the password, colons
                        // included.
                        if (ch == ':' && !password_token_seen) {
                            password_token_seen = true;
                            continue;
                        }
                        percent_encode_append(password_token_seen ? url.password : url.username,
                                              std::string_view(&ch, 1), EncodeSet::Userinfo);
                    }
                    buffer.clear();
                } else if (c == kEof || c == '/' || c == '?' || c == '#' || (special && c == '\\')) {
                    if (at_sign_seen && buffer.empty()) return fail("empty host");
                    // What was collected since the last "@", or since the start, is the host and
                    // port. The pointer goes back over it and one more, which the loop adds again.
                    // For "h:80/" the buffer holds 4 bytes, so the slash's position falls by 5 and
                    // the next turn reads "h". This works because the buffer holds raw input
                    // bytes, one for one.
                    pointer -= std::ptrdiff_t(buffer.size()) + 1;
                    buffer.clear();
                    state = State::Host;
                } else {
                    buffer += char(c);
                }
                break;

            case State::Host:
                // Inside brackets a colon belongs to an IPv6 address: in "[::1]:8080" only the
                // last one starts the port.
                if (c == ':' && !inside_brackets) {
                    if (buffer.empty()) return fail("empty host");
                    auto host = url_detail::parse_host(buffer, !special);
                    if (!host) return fail(host.error());
                    url.host = std::move(*host);
                    buffer.clear();
                    state = State::Port;
                } else if (c == kEof || c == '/' || c == '?' || c == '#' || (special && c == '\\')) {
                    // Leaves the delimiter for PathStart, which decides between path, query and
                    // fragment.
                    --pointer;
                    if (special && buffer.empty()) return fail("empty host");
                    auto host = url_detail::parse_host(buffer, !special);
                    if (!host) return fail(host.error());
                    url.host = std::move(*host);
                    buffer.clear();
                    state = State::PathStart;
                } else {
                    if (c == '[') inside_brackets = true;
                    if (c == ']') inside_brackets = false;
                    buffer += char(c);
                }
                break;

            case State::Port:
                if (is_digit(c)) {
                    buffer += char(c);
                } else if (c == kEof || c == '/' || c == '?' || c == '#' || (special && c == '\\')) {
                    if (!buffer.empty()) {
                        uint32_t port = 0;
                        for (char d : buffer) {
                            port = port * 10 + uint32_t(d - '0');
                            // Tested after each digit, so the number cannot overflow however long
                            // the text: before the test it is at most 65535 * 10 + 9. Leading
                            // zeros do no harm, and "0080" is 80.
                            if (port > 65535) return fail("invalid port number");
                        }
                        if (default_port(url.scheme) == port) url.port.reset();
                        else url.port = uint16_t(port);
                        buffer.clear();
                    }
                    // With no digits after the colon the port stays unset and the URL is still
                    // accepted.
                    state = State::PathStart;
                    --pointer;
                } else {
                    return fail("invalid port number");
                }
                break;

            case State::File:
                url.host = "";
                if (c == '/' || c == '\\') {
                    state = State::FileSlash;
                } else {
                    state = State::Path;
                    --pointer;
                }
                break;

            case State::FileSlash:
                if (c == '/' || c == '\\') {
                    state = State::FileHost;
                } else {
                    state = State::Path;
                    --pointer;
                }
                break;

            case State::FileHost:
                if (c == kEof || c == '/' || c == '\\' || c == '?' || c == '#') {
                    --pointer;
                    // The buffer is deliberately not cleared on this way out; Path goes on from it
                    // and stores "C:" as the first segment.
                    if (is_windows_drive_letter(buffer)) {
                        // "file://C:/x": the drive letter belongs to the path; buffer carries it there.
                        state = State::Path;
                    } else if (buffer.empty()) {
                        url.host = "";
                        state = State::PathStart;
                    } else {
                        auto host = url_detail::parse_host(buffer, false);
                        if (!host) return fail(host.error());
                        // "localhost" means this machine, as an empty host does, so both spellings
                        // give the same href.
                        url.host = *host == "localhost" ? std::string() : std::move(*host);
                        buffer.clear();
                        state = State::PathStart;
                    }
                } else {
                    buffer += char(c);
                }
                break;

            case State::PathStart:
                if (special) {
                    state = State::Path;
                    if (c != '/' && c != '\\') --pointer;
                } else if (c == '?') {
                    url.query = "";
                    state = State::Query;
                } else if (c == '#') {
                    url.fragment = "";
                    state = State::Fragment;
                } else if (c != kEof) {
                    state = State::Path;
                    if (c != '/') --pointer;
                }
                break;

            case State::Path:
                if (c == kEof || c == '/' || (special && c == '\\') || c == '?' || c == '#') {
                    const bool slash = c == '/' || (special && c == '\\');
                    if (is_double_dot(buffer)) {
                        shorten_path(url);
                        // Without a slash after the dots, an empty segment stands for the
                        // directory and keeps its final slash: "/a/b/.." drops "b" and becomes
                        // "/a/", while "/a/b/../c" becomes "/a/c". A single dot at the end is
                        // treated alike below, and one before a slash leaves no trace.
                        if (!slash) url.path.emplace_back();
                    } else if (is_single_dot(buffer) && !slash) {
                        url.path.emplace_back();
                    } else if (!is_single_dot(buffer)) {
                        // Only the first segment of a file path can be a drive. "C|" is stored as
                        // "C:", the form shorten_path protects.
                        if (url.scheme == "file" && url.path.empty() && is_windows_drive_letter(buffer))
                            buffer[1] = ':';
                        url.path.push_back(buffer);
                    }
                    buffer.clear();
                    if (c == '?') {
                        url.query = "";
                        state = State::Query;
                    } else if (c == '#') {
                        url.fragment = "";
                        state = State::Fragment;
                    }
                } else {
                    const char ch = char(c);
                    // Encoded while it is collected, so the segment is in its final form when it
                    // is tested for dots and stored.
                    percent_encode_append(buffer, std::string_view(&ch, 1), EncodeSet::Path);
                }
                break;

            case State::OpaquePath:
                if (c == '?') {
                    url.query = "";
                    state = State::Query;
                } else if (c == '#') {
                    url.fragment = "";
                    state = State::Fragment;
                } else if (c != kEof) {
                    const char ch = char(c);
                    // No dots or separators are interpreted here; slashes in an opaque path are
                    // plain text.
                    percent_encode_append(*url.opaque_path, std::string_view(&ch, 1), EncodeSet::C0Control);
                }
                break;

            case State::Query:
                if (c == '#' || c == kEof) {
                    // The query is collected raw and encoded in one go, with the set its scheme
                    // calls for. A "?" inside it is ordinary text, since only "#" or the end
                    // closes it.
                    percent_encode_append(*url.query, buffer, special ? EncodeSet::SpecialQuery : EncodeSet::Query);
                    buffer.clear();
                    if (c == '#') {
                        url.fragment = "";
                        state = State::Fragment;
                    }
                } else {
                    buffer += char(c);
                }
                break;

            case State::Fragment:
                // Nothing closes a fragment but the end of the input, so a further "#" is part of
                // it.
                if (c != kEof) {
                    const char ch = char(c);
                    percent_encode_append(*url.fragment, std::string_view(&ch, 1), EncodeSet::Fragment);
                }
                break;
        }
        // Tested after the switch, so that the end has been seen by a state. One that stepped back
        // is below size again and gets another turn, in which the next state sees the end too.
        if (pointer >= size) break;
    }
    return url;
}

std::string serialize(const Parsed& url) {
    std::string out = url.scheme + ":";
    if (url.host) {
        out += "//";
        if (!url.username.empty() || !url.password.empty()) {
            out += url.username;
            if (!url.password.empty()) out += ":" + url.password;
            out += '@';
        }
        out += *url.host;
        if (url.port) out += ":" + std::to_string(*url.port);
    } else if (!url.opaque_path && url.path.size() > 1 && url.path[0].empty()) {
        // Without a host, a path beginning with an empty segment would be written "//x" and read
        // back as the host "x". The added "/." prevents that, and parsing drops it again:
        // "foo:/.//x" comes back unchanged.
        out += "/.";
    }
    out += serialize_path(url);
    if (url.query) out += "?" + *url.query;
    if (url.fragment) out += "#" + *url.fragment;
    return out;
}

}  // namespace

Result<WhatwgUrl> parse_url(std::string_view text) {
    auto parsed = run_parser(preprocess(text));
    if (!parsed) return fail(parsed.error());
    WhatwgUrl url;
    url.scheme = parsed->scheme;
    url.username = parsed->username;
    url.password = parsed->password;
    // Read together with `host`, which is empty both for no host and for an empty one.
    url.has_host = parsed->host.has_value();
    url.host = parsed->host.value_or("");
    url.port = parsed->port;
    url.path = serialize_path(*parsed);
    url.query = parsed->query;
    url.fragment = parsed->fragment;
    // Built from the parsed parts, so it carries the lower-case scheme, the resolved dots and the
    // dropped default port rather than the spelling given.
    url.href = serialize(*parsed);
    return url;
}

}  // namespace quelvar
