#include <gtest/gtest.h>

#include <time.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "app/command_spec.hpp"
#include "fixtures/app_call.hpp"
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

TEST(Router, CommandsWithoutArgumentsTakeAnyArgumentObject) {
    for (std::string_view args : {"", "null", "{}", R"({"x":1})", "[]"}) {
        EXPECT_EQ(test::call("get_system_version", args), test::ok("\"1.0.0\"")) << args;
    }
}

}  // namespace
}  // namespace quelvar::app
