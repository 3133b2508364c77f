#pragma once
// The one handler of page commands: exact-name lookup in the command table,
// synchronous commands on the calling thread, every other one on its own thread.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quelvar::app {

struct Answer {
    Answer() = default;
    Answer(bool ok, std::string text) : ok(ok), text(std::move(text)) {}
    // An ok reply that is one byte array comes as its bytes instead, `text`
    // left empty: a large file is never written out as numbers on the way.
    static Answer of_bytes(std::vector<std::uint8_t> bytes) {
        Answer a(true, {});
        a.bytes = std::move(bytes);
        return a;
    }

    bool ok = false;
    std::string text;  // ok: the reply as JSON text; otherwise the error text
    std::optional<std::vector<std::uint8_t>> bytes;
};

// The answer as JSON text (a byte array written out) or the error text.
std::string answer_text(Answer answer);

// Must be called exactly once, from any thread.
using Responder = std::function<void(Answer)>;

// Members of a call's argument object that came as bytes rather than as
// JSON text (the page sends a large byte array so). Each is read exactly as
// its JSON array of numbers would be, and counts over a member of the same
// key in the text.
using ByteMembers = std::vector<std::pair<std::string, std::vector<std::uint8_t>>>;

// False when `name` is not a command (or not one this build carries); the
// caller then answers "Command {name} not found" itself. `name` is compared
// whole, every byte counting (a NUL too). The arguments are taken over: a
// caller that moves them in hands over a large upload without a copy.
bool dispatch_command(std::string_view name, std::string args_json, ByteMembers byte_members, Responder respond);
bool dispatch_command(std::string_view name, std::string args_json, Responder respond);

// The table as JSON, for tools and the page's test bridge.
std::string command_table_json();

}  // namespace quelvar::app
