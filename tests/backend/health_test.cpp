// Health check, with the start of a local backend by a stand-in program.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "backend/health.hpp"
#include "fixtures/app_call.hpp"
#include "fixtures/fake_backend.hpp"

namespace quelvar::backend {
namespace {

using fake::Reply;
using test::err;
using test::ok;

// The full record with its fields in the order the command writes them, so a backend that sends it
// gets the same text back as the answer. The 503 case sends it too, to show that a good body does
// not outweigh a failed status.
const std::string kHealth =
    R"({"status":"ok","service":"quelvar-backend","protocol_version":1,"backend_version":"2.1.0","server_name":"Oficina","api_port":8080})";
// The bare text of a failed connection. Outcomes of a local start are appended to it after a
// blank, so an answer equal to this alone means no start was reported.
const std::string kRefused = "No se pudo conectar. Verifica que el backend esté iniciado y que el puerto sea accesible.";

test::Reply check(const std::string& url) { return test::call("check_backend", test::obj({{"url", test::str(url)}})); }

// A port on which nothing listens (a fake backend that was stopped).
uint16_t closed_port() {
    // The port is read before the stop and nothing holds it afterwards, which is what lets a later
    // fake backend listen on the same number.
    fake::FakeBackend b;
    uint16_t port = b.port();
    b.stop();
    return port;
}

// The marker file is the only evidence that the start program ran: the script appends a line to it
// on each run, and started() merely looks for the file.
class LocalStartTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running side by side apart. Tests within one process
        // share the directory, so TearDown must remove it, or an old marker would pass for a new
        // start.
        dir = std::filesystem::temp_directory_path() / ("quelvar-start-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        marker = dir / "started";
    }
    void TearDown() override {
        // The override goes before the files do, so no later test is left with a start command
        // whose script has been deleted.
        set_local_start_for_tests(std::nullopt);
        std::filesystem::remove_all(dir);
    }
    // A stand-in start program that records its arguments, prints and exits;
    // the API is then waited for `wait`.
    void stand_in(const std::string& output, int code,
                  std::chrono::milliseconds wait = std::chrono::milliseconds(1200)) {
        auto script = dir / "start";
        // The temporary stream closes at the end of this statement, so the script is complete and
        // no longer open for writing when it is run; Linux refuses to execute a file still open
        // for writing. The output sits inside single quotes and so must not contain one.
        std::ofstream(script) << "#!/bin/sh\necho \"$@\" >> '" << marker.string() << "'\nprintf '%s' '" << output
                              << "'\nexit " << code << "\n";
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        set_local_start_for_tests(LocalStart{{script.string(), "--user", "start", "QuelvarBackendUser.service"},
                                             wait, std::chrono::milliseconds(100)});
    }
    bool started() const { return std::filesystem::exists(marker); }
    std::filesystem::path dir, marker;
};

TEST(Health, AnswersTheRecordRewritten) {
    fake::FakeBackend backend;
    backend.on("GET", "/api/health", Reply::json(R"({"api_port":8080,"x":[{}],"server_name":"Oficina","status":"ok",)"
                                                 R"("service":"s","protocol_version":1})"));
    // The trailing slash of the address must not double the one in the path. The unknown "x" is
    // dropped, the missing backend_version becomes null, and the fields come out in fixed order.
    EXPECT_EQ(check(backend.base_url() + "/"),
              ok(R"({"status":"ok","service":"s","protocol_version":1,"backend_version":null,"server_name":"Oficina","api_port":8080})"));
    EXPECT_EQ(backend.last_request()->target, "/api/health");
    EXPECT_FALSE(backend.last_request()->header("authorization"));
}

TEST(Health, RefusesReplies) {
    fake::FakeBackend backend;
    // The HTTP status is judged before the body, and "status" must be exactly "ok": neither
    // capitals nor a leading blank pass. A missing field, a number out of range and a body cut
    // short all give the same decoding text.
    struct Case {
        Reply reply;
        std::string text;
    } cases[] = {
        {Reply::json(R"({"error":"x"})", 404), "El backend respondió con HTTP 404 Not Found"},
        {Reply::json(kHealth, 503), "El backend respondió con HTTP 503 Service Unavailable"},
        {Reply::json(R"({"status":"OK","service":"s","protocol_version":1,"server_name":"n","api_port":1})"),
         "El backend no reportó un estado válido"},
        {Reply::json(R"({"status":" ok","service":"s","protocol_version":1,"server_name":"n","api_port":1})"),
         "El backend no reportó un estado válido"},
        {Reply::json(R"({"status":"ok","service":"s","protocol_version":1,"server_name":"n"})"),
         "La respuesta del backend no es válida: error decoding response body"},
        {Reply::json(R"({"status":"ok","service":"s","protocol_version":70000,"server_name":"n","api_port":1})"),
         "La respuesta del backend no es válida: error decoding response body"},
        {Reply::json(kHealth).cut_after_bytes(10), "La respuesta del backend no es válida: error decoding response body"},
    };
    for (const auto& c : cases) {
        backend.on("GET", "/api/health", c.reply);
        EXPECT_EQ(check(backend.base_url()), err(c.text));
    }
}

TEST(Health, LocalHostNames) {
    ::setenv("COMPUTERNAME", "Oficina-PC", 1);
    struct Case {
        std::string host;
        bool local;
    } cases[] = {{"localhost", true}, {"LOCALHOST", true}, {"127.0.0.1", true}, {"[::1]", true},
                 {"oficina-pc", true}, {"OFICINA-PC", true}, {"127.0.0.2", false}, {"0.0.0.0", false},
                 {"192.168.1.20", false}, {"otra-pc", false}};
    for (const auto& c : cases) EXPECT_EQ(is_local_host(c.host), c.local) << c.host;
    ::unsetenv("COMPUTERNAME");
}

TEST_F(LocalStartTest, RemoteHostIsNeverStarted) {
    stand_in("", 0);
    EXPECT_EQ(check("http://127.0.0.2:" + std::to_string(closed_port())), err(kRefused));
    EXPECT_FALSE(started());
}

TEST_F(LocalStartTest, FailedStatusStartsNothing) {
    stand_in("", 0);
    fake::FakeBackend backend;
    // With no route set the fake backend answers 404. Any HTTP answer proves something is
    // listening, so there is nothing to start.
    EXPECT_EQ(check("http://localhost:" + std::to_string(backend.port())), err("El backend respondió con HTTP 404 Not Found"));
    EXPECT_FALSE(started());
}

TEST_F(LocalStartTest, StartOutcomes) {
    const std::string url = "http://localhost:" + std::to_string(closed_port());
    const std::string never = kRefused + " La tarea se solicitó, pero la API no respondió dentro del tiempo esperado.";
    // Exit code 0, or a failure whose output says the task already runs, leads to waiting for the
    // API. Any other failure is reported with its output trimmed: the blanks and newline around
    // "Unit ... not found." are gone from the text.
    struct Case {
        std::string output;
        int code;
        std::string text;
    } cases[] = {
        {"", 0, never},
        {"ERROR: 1056 la instancia ya se ejecuta", 1, never},
        {"The service has ALREADY BEEN STARTED.", 1, never},
        {"  Unit QuelvarBackendUser.service not found.\n", 5,
         kRefused + " schtasks.exe no pudo iniciar QuelvarBackendUser: Unit QuelvarBackendUser.service not found."},
    };
    for (const auto& c : cases) {
        stand_in(c.output, c.code);
        auto begun = std::chrono::steady_clock::now();
        EXPECT_EQ(check(url), err(c.text)) << c.output;
        EXPECT_TRUE(started());
        if (c.text == never) {
            // The same 1200 ms that stand_in uses by default; a shorter run would mean the wait
            // was skipped.
            EXPECT_GE(std::chrono::steady_clock::now() - begun, std::chrono::milliseconds(1200));
        }
        // Without this, started() in the next case would be true from this one's run.
        std::filesystem::remove(marker);
    }
    set_local_start_for_tests(LocalStart{{(dir / "missing-program").string()}});
    auto answer = check(url);
    // Only the beginning is compared, because the reason that follows comes from the failed
    // launch. rfind from position 0 returns 0 only when the text starts with the prefix.
    EXPECT_EQ(answer.text.rfind(kRefused + " No se pudo solicitar el inicio de la tarea del backend: ", 0), 0u)
        << answer;
}

// The backend comes up once its start has been asked for, never before, and
// the program waits for it far longer than that takes on any machine.
TEST_F(LocalStartTest, BackendComingUpAfterTheStartIsAnswered) {
    stand_in("", 0, std::chrono::seconds(60));
    uint16_t port = closed_port();
    // Owned outside the thread, so the backend keeps listening after the thread ends and until the
    // test is over.
    std::unique_ptr<fake::FakeBackend> late;
    std::atomic<bool> answered{false};
    std::thread up([&] {
        while (!started() && !answered) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // The check returned without any start, so no one is left to serve.
        if (answered) return;
        // Its route exists before it listens, so no attempt can meet a backend without it.
        late = std::make_unique<fake::FakeBackend>(
            "127.0.0.1", port, [](fake::FakeBackend& b) { b.on("GET", "/api/health", Reply::json(kHealth)); });
    });
    auto answer = check("http://127.0.0.1:" + std::to_string(port));
    // Set before the join: if the start program never ran, this is what ends the thread's loop,
    // and the test fails instead of hanging.
    answered = true;
    up.join();
    EXPECT_EQ(answer, ok(kHealth));
    EXPECT_TRUE(started());
    std::ifstream recorded(marker);
    std::string line;
    std::getline(recorded, line);
    // The script's path is not among its own arguments, so the line holds just what followed it in
    // the command.
    EXPECT_EQ(line, "--user start QuelvarBackendUser.service");
}

}  // namespace
}  // namespace quelvar::backend
