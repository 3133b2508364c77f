#include <gtest/gtest.h>

#include <set>

#include "app/command_spec.hpp"
#include "fixtures/app_call.hpp"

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
    for (std::string_view name : {"Login", "login ", " login", "", "LOGIN", "get_system_version\n", "no_such_command"}) {
        EXPECT_FALSE(dispatch_command(name, "{}", [](Answer) { ADD_FAILURE() << "answered"; })) << "[" << name << "]";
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

TEST(Router, CommandsWithoutArgumentsTakeAnyArgumentObject) {
    for (std::string_view args : {"", "null", "{}", R"({"x":1})", "[]"}) {
        EXPECT_EQ(test::call("get_system_version", args), test::ok("\"1.0.0\"")) << args;
    }
}

}  // namespace
}  // namespace quelvar::app
