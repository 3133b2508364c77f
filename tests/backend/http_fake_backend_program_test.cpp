// The fake backend program: started as the end-to-end tests start it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "backend/http/http.hpp"
#include "backend/json/json.hpp"

namespace quelvar {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Runs the fake_backend executable as a child process and talks to it over real HTTP on the
// loopback address. start() writes the routes to a file, forks and executes the program, and
// learns the port from its standard output; call() then sends requests to that port. The child's
// pid and the read end of its pipe stay in the fixture, so TearDown can end a child that a test
// leaves running. A test that waits for the child itself must set pid_ back to -1, or TearDown
// would signal and wait for a pid it no longer owns.
class FakeBackendProgram : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("fake_backend_test_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override {
        // The -1 of "no child" must not reach kill(), where it means every process the user may
        // signal.
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
        // Closes the pipe's read end too, since fdopen took the descriptor over.
        if (out_) std::fclose(out_);
        fs::remove_all(dir_);
    }

    // Starts the program and reads its "port N" line; 0 on failure.
    uint16_t start(const std::string& routes, std::vector<std::string> extra = {}) {
        const fs::path routes_file = dir_ / "routes.json";
        // The temporary stream is destroyed at the end of this statement, so the routes are
        // flushed and closed before the child can read them.
        std::ofstream(routes_file) << routes;
        std::vector<std::string> args = {QUELVAR_BINARY_DIR "/fake_backend", "--routes", routes_file.string()};
        args.insert(args.end(), extra.begin(), extra.end());

        int pipe_fds[2];
        if (::pipe(pipe_fds) != 0) return 0;
        pid_ = ::fork();
        // In the child, standard output becomes the pipe. If execv fails, _exit leaves without
        // running the exit handlers or flushing the stdio buffers copied from the test process.
        if (pid_ == 0) {
            ::dup2(pipe_fds[1], STDOUT_FILENO);
            ::close(pipe_fds[0]);
            ::close(pipe_fds[1]);
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(pipe_fds[1]);
        // The parent has just closed its write end, so a child that dies without printing gives
        // end of file here instead of a read that blocks forever.
        out_ = ::fdopen(pipe_fds[0], "r");
        unsigned port = 0;
        // pid_ stays set on this failure, so the caller can still collect the exit status.
        if (!out_ || std::fscanf(out_, "port %u", &port) != 1) return 0;
        return uint16_t(port);
    }

    fs::path dir_;
    pid_t pid_ = -1;
    std::FILE* out_ = nullptr;
};

Result<http::Response, http::Error> call(uint16_t port, http::Method method, std::string target,
                                         std::optional<std::string> body = std::nullopt) {
    http::Request r;
    r.method = method;
    r.url = "http://127.0.0.1:" + std::to_string(port) + target;
    r.timeout = 5s;
    r.body = std::move(body);
    if (r.body) r.headers = {{"Content-Type", "application/json"}};
    return http::send(r);
}

TEST_F(FakeBackendProgram, ServesTheRoutesFileAndLogsEachRequest) {
    const fs::path log = dir_ / "requests.log";
    const uint16_t port = start(R"([
        {"method":"GET","path":"/api/health","replies":[
            {"status":503,"body":"arrancando"},
            {"json":{"status":"ok","api_port":8080,"server_name":"Oficina"},"headers":{"X-Extra":"1"}}]},
        {"method":"POST","path":"/api/auth/login","replies":[{"status":401,"json":{"error":"Credenciales inválidas"}}]}
    ])", {"--log", log.string()});
    ASSERT_NE(port, 0);

    auto first = call(port, http::Method::Get, "/api/health?x=1");
    ASSERT_TRUE(first.ok());
    EXPECT_EQ(first->status, 503);
    EXPECT_EQ(first->body, "arrancando");
    // Two replies are scripted: the first request used up the 503, and both of these get the last
    // one.
    for (int i = 0; i < 2; ++i) {
        auto later = call(port, http::Method::Get, "/api/health");
        ASSERT_TRUE(later.ok());
        EXPECT_EQ(later->status, 200);
        EXPECT_EQ(later->body, R"({"api_port":8080,"server_name":"Oficina","status":"ok"})");
    }
    auto login = call(port, http::Method::Post, "/api/auth/login", R"({"username":"ana"})");
    ASSERT_TRUE(login.ok());
    EXPECT_EQ(login->status, 401);
    EXPECT_EQ(login->body, R"({"error":"Credenciales inválidas"})");
    auto unknown = call(port, http::Method::Get, "/api/nada");
    ASSERT_TRUE(unknown.ok());
    EXPECT_EQ(unknown->status, 404);
    EXPECT_EQ(unknown->body, R"({"error":"not found"})");

    std::ifstream in(log);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // One health request with a query, two without, the login and the unmatched path make five, so
    // the login is lines[3].
    ASSERT_EQ(lines.size(), 5u);
    auto entry = json::parse_value(lines[3]);
    ASSERT_TRUE(entry.ok());
    EXPECT_EQ(entry->find("method")->as_string(), "POST");
    EXPECT_EQ(entry->find("target")->as_string(), "/api/auth/login");
    EXPECT_EQ(entry->find("body")->as_string(), R"({"username":"ana"})");
    EXPECT_EQ(entry->find("headers")->find("content-type")->as_string(), "application/json");
    EXPECT_EQ(json::parse_value(lines[0])->find("target")->as_string(), "/api/health?x=1");
}

TEST_F(FakeBackendProgram, RefusesABrokenRoutesFile) {
    // The route has no "replies", so the program must exit before it prints a port.
    EXPECT_EQ(start(R"([{"method":"GET","path":"/x"}])"), 0);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
}

TEST_F(FakeBackendProgram, EndsCleanlyOnSigterm) {
    const uint16_t port = start(R"([])");
    ASSERT_NE(port, 0);
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    // True only for a normal exit; a process killed by the signal's default action would fail
    // here.
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace quelvar
