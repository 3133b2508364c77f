#pragma once
// How a command is declared: its name, mode and arguments (key and type, in
// decoding order) as data, plus the function that runs it.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/router.hpp"
#include "backend/json/json.hpp"

namespace quelvar::app {

enum class Mode { Sync, Async };

enum class ArgType { Text, U8, U16, U64, I64, Bool, Bytes, TextList, U64List, Record };

struct ArgSpec {
    std::string_view key;
    ArgType type;
    std::string_view record{};  // the record's name when type is Record
};

// A call's argument object, kept as the members' raw JSON text: an argument is
// decoded straight from its text, so an uploaded file never becomes a tree.
// Members point into the text: an Args is built in place and never moved.
// Members that came as bytes are kept as they came.
class Args {
public:
    explicit Args(std::string json, ByteMembers bytes = {});
    Args(const Args&) = delete;
    Args& operator=(const Args&) = delete;
    std::optional<std::string_view> find(std::string_view key) const;
    // The member of that key that came as bytes, or null; it may be moved from.
    json::Bytes* find_bytes(std::string_view key);
    // Lets go of the arguments once they are decoded; find() sees none after.
    void release();

private:
    std::string text_;
    json::RawMembers members_;
    ByteMembers bytes_;
};

struct CommandSpec;
// Runs a command: decodes its arguments (then may release them) and answers.
using Handler = void (*)(const CommandSpec&, Args& args, Responder respond);
// The argument types a handler decodes, in order (keys left empty); lets a
// test prove that every bound function matches its declared arguments.
using Signature = std::vector<ArgSpec> (*)();

// A call's arguments after `url`, as JSON text that starts with a comma, in
// which every member that carries a secret holds what `next` made; and how
// many it holds. Lets a test prove that each secret a command sends is held.
struct SecretSample {
    std::string members;
    std::size_t secrets = 0;
};
using SecretNext = std::string (*)(void* state);
using SecretSampler = SecretSample (*)(const struct CommandSpec& spec, SecretNext next, void* state);

struct CommandSpec {
    std::string_view name;
    Mode mode;
    std::span<const ArgSpec> args;
    Handler handler = nullptr;  // null while the command is not part of this build
    Signature signature = nullptr;
    SecretSampler secret_sample = nullptr;
};

std::span<const CommandSpec> command_table();

// Starts one call of `spec` as dispatch_command does once the name is found:
// on this thread or as a task, by its mode. Whatever the command's code
// throws, the call is answered once and the program goes on. Tests bring
// commands of their own through it.
void start_call(const CommandSpec& spec, std::string args_json, ByteMembers byte_members, Responder respond);
std::string_view arg_type_name(ArgType t);

}  // namespace quelvar::app
