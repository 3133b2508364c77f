#include <gtest/gtest.h>

#include <time.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/command_spec.hpp"
#include "fixtures/app_call.hpp"
#include "backend/json/json.hpp"
#include "fixtures/fake_backend.hpp"

namespace quelvar::app {
namespace {

TEST(CommandTable, SixtyOneUniqueNamesOfFiveToThirtyFourBytes) {
    auto table = command_table();
    EXPECT_EQ(table.size(), 61u);
    std::set<std::string_view> names;
    int sync = 0;
    for (const auto& c : table) {
        EXPECT_TRUE(names.insert(c.name).second) << c.name;
        EXPECT_GE(c.name.size(), 5u);
        EXPECT_LE(c.name.size(), 34u);
        sync += c.mode == Mode::Sync;
    }
    EXPECT_EQ(sync, 6);
}

TEST(CommandTable, EveryBoundFunctionDecodesTheDeclaredArguments) {
    for (const auto& c : command_table()) {
        if (!c.signature) continue;
        auto sig = c.signature();
        ASSERT_EQ(sig.size(), c.args.size()) << c.name;
        for (std::size_t i = 0; i < sig.size(); ++i) {
            EXPECT_EQ(sig[i].type, c.args[i].type) << c.name << " " << c.args[i].key;
            EXPECT_EQ(sig[i].record, c.args[i].record) << c.name << " " << c.args[i].key;
        }
    }
}

TEST(Router, NamesMatchExactBytes) {
    using namespace std::string_view_literals;
    for (std::string_view name : {"Login"sv, "login "sv, " login"sv, ""sv, "LOGIN"sv, "get_system_version\n"sv,
                                  "no_such_command"sv, "get_system_version\0x"sv, "get_system_version\0"sv,
                                  "login\0"sv}) {
        EXPECT_FALSE(dispatch_command(name, "{}", [](Answer) { ADD_FAILURE() << "answered"; }))
            << "[" << name << "] of " << name.size() << " bytes";
    }
}

TEST(Router, ArgumentsAreDecodedInTableOrderWithTheBridgeTexts) {
    using test::call;
    using test::err;
    struct Case {
        std::string args;
        test::Reply reply;
    } cases[] = {
        {"{}", err("command login missing required key url")},
        {R"({"input":{"username":"a","password":"b"}})", err("command login missing required key url")},
        {R"({"url":5})", err("invalid args `url` for command `login`: invalid type: integer `5`, expected a string")},
        {R"({"url":null})", err("invalid args `url` for command `login`: invalid type: null, expected a string")},
        {R"({"url":"http://127.0.0.1:1"})", err("command login missing required key input")},
        {R"({"url":"http://127.0.0.1:1","input":3})",
         err("invalid args `input` for command `login`: invalid type: integer `3`, expected struct AuthCredentialsInput")},
        {R"({"url":"http://127.0.0.1:1","input":{"username":"a"}})",
         err("invalid args `input` for command `login`: missing field `password`")},
        {R"({"url":"http://127.0.0.1:1","input":["a","b",null,"extra"]})",
         err("invalid args `input` for command `login`: invalid length 4, expected fewer elements in array")},
        // Reaches the command: the address check answers.
        {R"({"url":"ftp://h:21","input":{"username":"a","password":"b"},"other":1})",
         err("La conexión debe utilizar HTTP o HTTPS")},
        {R"({"url":"ftp://h:21","input":["a","b",null]})", err("La conexión debe utilizar HTTP o HTTPS")},
        {R"({"url":"ftp://h:21","input":["a","b"]})",
         err("invalid args `input` for command `login`: invalid length 2, expected struct AuthCredentialsInput with 3 "
             "elements")},
    };
    for (const auto& c : cases) EXPECT_EQ(call("login", c.args), c.reply) << c.args;
}

// A byte array of `count` elements, the last one `last`.
std::string byte_array(std::size_t count, std::string_view last = "7") {
    std::string out = "[";
    out.reserve(count * 4 + 2);
    for (std::size_t i = 1; i < count; ++i) out += "255,";
    return out.append(last) += "]";
}

std::chrono::nanoseconds thread_cpu_time() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

// An asynchronous command's arguments are split and decoded on its own
// worker: handing over 60 MB of argument text costs the caller's thread next
// to no work (a copy or a split of it would cost tens of milliseconds of CPU
// time, whatever the machine's load), and the texts of a bad argument are the
// same as ever.
TEST(Router, AsynchronousCommandsDecodeTheirArgumentsOnTheirWorker) {
    fake::FakeBackend backend;
    backend.on("POST", "/api/configuracion/respaldo", fake::Reply::json(R"({"restored":true})"));
    const std::string url = test::str(backend.base_url());
    struct Case {
        std::string content_last;
        test::Reply answer;
    } cases[] = {
        {"7", test::ok(R"({"restored":true})")},
        {"256", test::err("invalid args `content` for command `restore_backup`: invalid value: integer `256`, "
                          "expected u8")},
        {"-1", test::err("invalid args `content` for command `restore_backup`: invalid value: integer `-1`, "
                         "expected u8")},
    };
    for (const auto& c : cases) {
        std::string args = "{\"content\":" + byte_array(15'000'000, c.content_last) + ",\"url\":" + url + "}";
        std::mutex m;
        std::condition_variable cv;
        std::optional<test::Reply> answer;
        const auto before = thread_cpu_time();
        ASSERT_TRUE(dispatch_command("restore_backup", std::move(args), [&](Answer a) {
            std::lock_guard lock(m);
            answer = test::Reply{a.ok, std::move(a.text)};
            cv.notify_all();
        }));
        const auto spent = thread_cpu_time() - before;
        EXPECT_LT(spent, std::chrono::milliseconds(10)) << c.content_last;
        std::unique_lock lock(m);
        ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(60), [&] { return answer.has_value(); }));
        EXPECT_EQ(*answer, c.answer);
    }
    // Only the good call reached the backend, with the whole file.
    ASSERT_EQ(backend.request_count(), 1u);
    EXPECT_EQ(backend.last_request()->body, "{\"content\":" + byte_array(15'000'000) + "}");
}

// Runs a call whose `bytes` members come as bytes beside the JSON text.
test::Reply call_with_bytes(std::string_view name, std::string args_json, ByteMembers bytes) {
    std::mutex m;
    std::condition_variable cv;
    std::optional<test::Reply> answer;
    EXPECT_TRUE(dispatch_command(name, std::move(args_json), std::move(bytes), [&](Answer a) {
        std::lock_guard lock(m);
        answer = test::Reply{a.ok, answer_text(std::move(a))};
        cv.notify_all();
    }));
    std::unique_lock lock(m);
    if (!cv.wait_for(lock, std::chrono::seconds(30), [&] { return answer.has_value(); })) return test::err("<none>");
    return *answer;
}

// A member that comes as bytes is read exactly as its JSON array of numbers
// would be, whatever type the command takes there: the same request, the
// same answer, the same texts when it is the wrong type or the wrong key.
TEST(Router, MembersThatComeAsBytesReadAsTheirJsonArrays) {
    fake::FakeBackend backend;
    backend.on("POST", "/api/configuracion/respaldo", fake::Reply::json(R"({"restored":true})"));
    backend.on("PUT", "/api/usuarios/4/contribuyentes",
               fake::Reply::json(R"({"id":4,"username":"ana","role":"usuario","active":true,"clientIds":[3,1]})"));
    const std::string url = test::str(backend.base_url());
    const struct {
        std::string_view command;
        std::string others;  // further members of the text, each after a comma
        std::string_view member;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"restore_backup", "", "content", {0, 7, 255}},
        {"restore_backup", "", "content", {}},
        // Given in the text as well, the member that came as bytes counts.
        {"restore_backup", R"(,"content":[9])", "content", {1, 2}},
        {"set_user_clients", R"(,"userId":4)", "clientIds", {3, 1}},
        {"get_clients", R"(,"month":1)", "year", {1}},
        {"restore_backup", "", "Content", {1}},
    };
    for (const auto& c : cases) {
        const std::string head = "{\"url\":" + url + c.others;
        const auto sent = [&] { return backend.request_count() ? backend.last_request()->body : "<none>"; };
        backend.clear_requests();
        const test::Reply as_text = test::call(c.command, head + ",\"" + std::string(c.member) + "\":" +
                                                              json::to_json(c.bytes) + "}");
        const std::string text_request = sent();
        backend.clear_requests();
        const test::Reply as_bytes = call_with_bytes(c.command, head + "}", {{std::string(c.member), c.bytes}});
        EXPECT_EQ(as_bytes, as_text) << c.command << " " << c.member;
        EXPECT_EQ(sent(), text_request) << c.command << " " << c.member;
    }
    // And what both gave is the command's usual answer.
    EXPECT_EQ(call_with_bytes("restore_backup", "{\"url\":" + url + "}", {{"content", {0, 7, 255}}}),
              test::ok(R"({"restored":true})"));
    EXPECT_EQ(backend.last_request()->body, R"({"content":[0,7,255]})");
    EXPECT_EQ(call_with_bytes("get_clients", "{\"url\":" + url + ",\"month\":1}", {{"year", {1}}}),
              test::err("invalid args `year` for command `get_clients`: invalid type: sequence, expected u16"));
    EXPECT_EQ(call_with_bytes("restore_backup", "{\"url\":" + url + "}", {{"Content", {1}}}),
              test::err("command restore_backup missing required key content"));
}

// A reply that is a byte array comes as its bytes, never as the text of its
// numbers; written out, it is that text.
TEST(Router, ByteArrayRepliesComeAsTheirBytes) {
    fake::FakeBackend backend;
    backend.on("GET", "/api/configuracion/respaldo", fake::Reply::json("[0, 7,255]"));
    std::mutex m;
    std::condition_variable cv;
    std::optional<Answer> answer;
    ASSERT_TRUE(dispatch_command("download_backup", "{\"url\":" + test::str(backend.base_url()) + "}", [&](Answer a) {
        std::lock_guard lock(m);
        answer = std::move(a);
        cv.notify_all();
    }));
    std::unique_lock lock(m);
    ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(30), [&] { return answer.has_value(); }));
    EXPECT_TRUE(answer->ok);
    EXPECT_EQ(answer->text, "");
    EXPECT_EQ(answer->bytes, (std::vector<std::uint8_t>{0, 7, 255}));
    EXPECT_EQ(answer_text(std::move(*answer)), "[0,7,255]");
}

TEST(Router, CommandsWithoutArgumentsTakeAnyArgumentObject) {
    for (std::string_view args : {"", "null", "{}", R"({"x":1})", "[]"}) {
        EXPECT_EQ(test::call("get_system_version", args), test::ok("\"1.0.0\"")) << args;
    }
}

}  // namespace
}  // namespace quelvar::app
