// Client data export and import: bytes carried both ways unopened, the
// import's answer passed on compact in key order, and the texts of both labels.
#include <malloc.h>
#include <sys/resource.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "settings_command_fixture.hpp"

namespace quelvar::settings_test {
namespace {

const std::string kPath = "/api/configuracion/respaldo";

TEST_F(SettingsCommand, ExportBytesReachThePageUnchanged) {
    const std::pair<std::string, std::string> cases[] = {
        {"[]", "[]"},
        {" [ 0 , 255,\n10 ] ", "[0,255,10]"},
    };
    for (const auto& [reply, answer] : cases) {
        EXPECT_EQ(run_against({"GET", kPath, {}}, Reply::json(reply), "download_backup", "", "/"), ok(answer));
    }
    const std::pair<std::string, std::string> refused[] = {
        {"[1,256]", "invalid value: integer `256`, expected u8 at line 1 column 6"},
        {"[-1]", "invalid value: integer `-1`, expected u8 at line 1 column 3"},
        {R"({"content":[1]})", "invalid type: map, expected a sequence at line 1 column 0"},
    };
    for (const auto& [reply, message] : refused) {
        backend.on("GET", kPath, Reply::json(reply));
        EXPECT_EQ(run("download_backup"), err(invalid("El respaldo", message, reply)));
    }
}

TEST_F(SettingsCommand, ImportSendsTheBytesAndPassesTheAnswerOnCompactInKeyOrder) {
    struct Case {
        std::string content, body, reply, answer;
    } cases[] = {
        {"[]", R"({"content":[]})", R"({"message":"Sin cambios"})", R"({"message":"Sin cambios"})"},
        {"[123,34,0,255]", R"({"content":[123,34,0,255]})",
         "{ \"z\": 1,  \"message\": \"Importados\",\n \"a\": [2, 1] }", R"({"a":[2,1],"message":"Importados","z":1})"},
        // Members in key order at every depth, arrays in theirs, of a key given twice the last.
        {"[1]", R"({"content":[1]})",
         R"({"z":[3,{"b":1,"a":{"d":[{"f":0,"e":0}],"c":null}}],"message":"Importados 3","imported":3,"z":0})",
         R"({"imported":3,"message":"Importados 3","z":0})"},
        {"[1]", R"({"content":[1]})",
         R"({"z":[3,{"b":1,"a":{"d":[{"f":0,"e":0}],"c":null}}],"message":"Importados 3"})",
         R"({"message":"Importados 3","z":[3,{"a":{"c":null,"d":[{"e":0,"f":0}]},"b":1}]})"},
        // Numbers as integer or floating point, strings as the writer writes them.
        {"[1]", R"({"content":[1]})", R"({ "n": 1.50, "t": "aé\/", "e": 1E3, "i": -7 })",
         R"({"e":1000.0,"i":-7,"n":1.5,"t":"aé/"})"},
        {"[1]", R"({"content":[1]})", R"( "listo" )", R"("listo")"},
        {"[1]", R"({"content":[1]})", "null", "null"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        EXPECT_EQ(run_against({"POST", kPath, c.body}, Reply::json(c.reply), "restore_backup",
                              ",\"content\":" + c.content),
                  ok(c.answer));
    }
    EXPECT_EQ(test::call("restore_backup", R"({"url":"sin puerto","content":[1,256]})"),
              err("invalid args `content` for command `restore_backup`: invalid value: integer `256`, expected u8"));
    EXPECT_EQ(test::call("restore_backup", R"({"url":"sin puerto","content":"e30="})"),
              err("invalid args `content` for command `restore_backup`: invalid type: string \"e30=\", expected a "
                  "sequence"));
}

// An answer that is not one JSON value is still refused with its excerpt.
TEST_F(SettingsCommand, AnImportAnswerThatIsNoValueIsRefused) {
    for (const std::string reply : {"", "[1,", "{\"a\":1} x", "[1e999]"}) {
        SCOPED_TRACE(reply);
        const test::Reply answer = run_against({"POST", kPath, R"({"content":[1]})"}, Reply::json(reply),
                                               "restore_backup", ",\"content\":[1]");
        EXPECT_FALSE(answer.ok);
        EXPECT_TRUE(answer.text.starts_with("La respuesta de La restauración no es válida: ")) << answer.text;
    }
}

// Answers a 30 MB import answer under a cap on the address space of a few
// times its size; exits 0 when it reaches the page whole, compact and in key
// order. Before, its tree took 24 times the answer and the command failed.
[[noreturn]] void import_answer_under_a_memory_cap(const std::string& piece, const std::string& written) {
    mallopt(M_ARENA_MAX, 1);  // one heap: the cap counts data, not each thread's reserve
    fake::FakeBackend backend;
    std::string reply = "[", answer = "[";
    while (reply.size() < 30'000'000) {
        reply += piece + ",";
        answer += written + ",";
    }
    reply.back() = ']';
    answer.back() = ']';
    backend.on("POST", kPath, Reply::json(reply));
    long vm_kb = 0;
    std::ifstream proc("/proc/self/status");
    for (std::string line; std::getline(proc, line);)
        if (line.starts_with("VmSize:")) vm_kb = std::stol(line.substr(7));
    // The test's answer, the backend's copy of the reply, six times the reply,
    // and room for the threads.
    const rlim_t cap = rlim_t(vm_kb) * 1024 + answer.size() + 7 * reply.size() + 256ull * 1024 * 1024;
    const rlimit limit{cap, cap};
    setrlimit(RLIMIT_AS, &limit);
    const test::Reply got = test::call("restore_backup", R"({"url":")" + backend.base_url() + R"(","content":[1]})");
    std::exit(got.ok && got.text == answer ? 0 : 3);
}

TEST(MigrationDeathTest, ALargeImportAnswerPassesThroughInAFewTimesItsSize) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Ten million empty arrays stream through; small objects, spaced and out
    // of order, are put in order one at a time.
    EXPECT_EXIT(import_answer_under_a_memory_cap("[]", "[]"), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(import_answer_under_a_memory_cap(R"({ "z": [], "b": 1.50, "a": {"y":0,"x":"é"} })",
                                                 R"({"a":{"x":"é","y":0},"b":1.5,"z":[]})"),
                ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace quelvar::settings_test
