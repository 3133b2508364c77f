#pragma once
// The one handler of page commands: exact-name lookup in the command table,
// synchronous commands on the calling thread, every other one on its own thread.
#include <functional>
#include <string>
#include <string_view>

namespace quelvar::app {

struct Answer {
    bool ok = false;
    std::string text;  // ok: the reply as JSON text; otherwise the error text
};

// Must be called exactly once, from any thread.
using Responder = std::function<void(Answer)>;

// False when `name` is not a command (or not one this build carries); the
// caller then answers "Command {name} not found" itself. `name` is compared
// whole, every byte counting (a NUL too). The argument text is taken over:
// a caller that moves it in hands over a large upload without a copy.
bool dispatch_command(std::string_view name, std::string args_json, Responder respond);

// The table as JSON, for tools and the page's test bridge.
std::string command_table_json();

}  // namespace quelvar::app
