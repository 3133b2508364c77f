// The start of the local backend as the program runs it by default: systemctl
// found on PATH (here a stand-in that notes its arguments), asked only to
// queue the start, so that a slow unit never holds the command.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "backend/health.hpp"
#include "fixtures/app_call.hpp"
#include "fixtures/fake_backend.hpp"

namespace quelvar::backend {
namespace {

namespace fs = std::filesystem;

class DefaultLocalStart : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("quelvar-systemctl-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        std::ofstream(dir / "systemctl") << "#!/bin/sh\nprintf '%s\\n' \"$*\" >>'" << (dir / "argv").string() << "'\n";
        fs::permissions(dir / "systemctl", fs::perms::owner_all);
        const char* path = std::getenv("PATH");
        saved_path = path ? path : "";
        ::setenv("PATH", (dir.string() + ":" + saved_path).c_str(), 1);
        // The program and its arguments as shipped; only the waits are short.
        LocalStart start = default_local_start();
        start.wait = std::chrono::milliseconds(300);
        start.pause = std::chrono::milliseconds(100);
        set_local_start_for_tests(start);
    }
    void TearDown() override {
        set_local_start_for_tests(std::nullopt);
        ::setenv("PATH", saved_path.c_str(), 1);
        fs::remove_all(dir);
    }
    fs::path dir;
    std::string saved_path;
};

TEST_F(DefaultLocalStart, QueuesTheUserUnitWithoutWaitingForIt) {
    fake::FakeBackend stopped;
    const uint16_t port = stopped.port();
    stopped.stop();
    const auto reply = test::call("check_backend", test::obj({{"url", test::str("http://localhost:" + std::to_string(port))}}));
    EXPECT_EQ(reply, test::err("No se pudo conectar. Verifica que el backend esté iniciado y que el puerto sea accesible. "
                               "La tarea se solicitó, pero la API no respondió dentro del tiempo esperado."));
    std::ifstream in(dir / "argv");
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_EQ(line, "--user start --no-block QuelvarBackendUser.service");
}

}  // namespace
}  // namespace quelvar::backend
