#include "app/router.hpp"

#include <atomic>
#include <exception>
#include <memory>
#include <new>
#include <system_error>

#include "app/command_binding.hpp"
#include "app/task_pool.hpp"

namespace quelvar::app {
namespace {

const CommandSpec* find_command(std::string_view name) {
    for (const CommandSpec& c : command_table()) {
        if (c.name == name) return &c;  // exact bytes: no case folding, no trimming
    }
    return nullptr;
}

// Answers with what `make` gives. Should even that throw (no memory left for
// a text), the call stays unanswered here: the shell answers a call whose
// responder goes without an answer.
template <class Make>
void answer_with(const Responder& respond, Make make) noexcept {
    try {
        if (respond) respond(make());
    } catch (...) {
    }
}

// A responder that passes on the first answer only: a command that threw
// after it answered is not answered twice.
Responder answering_once(Responder respond) {
    auto answered = std::make_shared<std::atomic<bool>>(false);
    return [answered, respond = std::move(respond)](Answer answer) {
        if (!answered->exchange(true)) respond(std::move(answer));
    };
}

// Runs a command on the calling thread; nothing it throws leaves.
void run_command(const CommandSpec& spec, std::string args_json, ByteMembers byte_members,
                 const Responder& respond) noexcept {
    try {
        Args args(std::move(args_json), std::move(byte_members));
        spec.handler(spec, args, respond);
    } catch (...) {
        answer_with(respond, [&] { return thrown_answer(spec.name); });
    }
}

}  // namespace

Args::Args(std::string json, ByteMembers bytes) : text_(std::move(json)), bytes_(std::move(bytes)) {
    // A call without an argument object behaves like one with an empty object.
    if (auto members = json::object_members(text_)) members_ = std::move(*members);
}

std::optional<std::string_view> Args::find(std::string_view key) const {
    for (const auto& [name, raw] : members_) {
        if (name == key) return raw;
    }
    return std::nullopt;
}

json::Bytes* Args::find_bytes(std::string_view key) {
    json::Bytes* found = nullptr;
    for (auto& [name, bytes] : bytes_) {
        if (name == key) found = &bytes;  // the last one given counts
    }
    return found;
}

void Args::release() {
    json::RawMembers().swap(members_);
    std::string().swap(text_);
    ByteMembers().swap(bytes_);
}

std::string answer_text(Answer answer) {
    if (answer.bytes) return json::to_json(*answer.bytes);
    return std::move(answer.text);
}

bool dispatch_command(std::string_view name, std::string args_json, Responder respond) {
    return dispatch_command(name, std::move(args_json), {}, std::move(respond));
}

bool dispatch_command(std::string_view name, std::string args_json, ByteMembers byte_members, Responder respond) {
    const CommandSpec* spec = find_command(name);
    if (!spec || !spec->handler) return false;
    start_call(*spec, std::move(args_json), std::move(byte_members), std::move(respond));
    return true;
}

void start_call(const CommandSpec& spec, std::string args_json, ByteMembers byte_members, Responder respond) {
    Responder once;
    try {
        once = answering_once(std::move(respond));
        if (spec.mode == Mode::Sync) {
            run_command(spec, std::move(args_json), std::move(byte_members), once);
            return;
        }
        // Calls run side by side without limit, so a long scan never holds up a
        // status poll, whatever the number of cores. The arguments are only
        // handed over: splitting and decoding them is the worker's, so a large
        // upload never holds the caller's thread.
        auto given =
            std::make_shared<std::pair<std::string, ByteMembers>>(std::move(args_json), std::move(byte_members));
        run_task([&spec, given, once] {
            // Answering is a command's last act: its worker is free for the
            // next call from then on.
            run_command(spec, std::move(given->first), std::move(given->second), [once](Answer answer) {
                task_finishing();
                once(std::move(answer));
            });
        });
    } catch (const std::system_error& e) {
        // Only the start of the task throws it: a command's own stay inside run_command.
        answer_with(once,
                    [&] { return Answer(false, std::string("No se pudo iniciar la tarea del comando: ") + e.what()); });
    } catch (...) {
        answer_with(once ? once : respond, [&] { return thrown_answer(spec.name); });
    }
}

Answer thrown_answer(std::string_view command) {
    std::string why;
    try {
        throw;
    } catch (const std::bad_alloc&) {
        why = "memoria insuficiente";
    } catch (const std::exception& e) {
        why = e.what();
    } catch (...) {
    }
    std::string text = "Error interno al ejecutar " + std::string(command);
    if (!why.empty()) text += ": " + why;
    return error_answer(text);
}

std::string_view arg_type_name(ArgType t) {
    switch (t) {
        case ArgType::Text: return "text";
        case ArgType::U8: return "u8";
        case ArgType::U16: return "u16";
        case ArgType::U64: return "u64";
        case ArgType::I64: return "i64";
        case ArgType::Bool: return "bool";
        case ArgType::Bytes: return "bytes";
        case ArgType::TextList: return "list<text>";
        case ArgType::U64List: return "list<u64>";
        case ArgType::Record: return "record";
    }
    return "";
}

std::string command_table_json() {
    json::Value table = json::Value::array();
    for (const CommandSpec& c : command_table()) {
        json::Value args = json::Value::array();
        for (const ArgSpec& a : c.args) {
            std::string type(arg_type_name(a.type));
            if (a.type == ArgType::Record) type += ":" + std::string(a.record);
            json::Value arg = json::Value::object();
            arg.set("key", json::Value::string(std::string(a.key)));
            arg.set("type", json::Value::string(type));
            args.push(std::move(arg));
        }
        json::Value entry = json::Value::object();
        entry.set("name", json::Value::string(std::string(c.name)));
        entry.set("mode", json::Value::string(c.mode == Mode::Sync ? "sync" : "async"));
        entry.set("built", json::Value::boolean(c.handler != nullptr));
        entry.set("args", std::move(args));
        table.push(std::move(entry));
    }
    return json::to_json(table);
}

std::string missing_key_text(const CommandSpec& spec, std::string_view key) {
    return "command " + std::string(spec.name) + " missing required key " + std::string(key);
}

std::string invalid_arg_text(const CommandSpec& spec, std::string_view key, const std::string& why) {
    return "invalid args `" + std::string(key) + "` for command `" + std::string(spec.name) + "`: " + why;
}

}  // namespace quelvar::app
