// The system opener as open_local_file uses it: the application is chosen by
// the file's content type, from its name or its first bytes. Runs only in the
// private XDG tree of gio_sandbox.sh, where a stand-in handler notes each file
// it is asked to open.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "desktop/opener.hpp"
#include "fixtures/app_call.hpp"
#include "fixtures/pipe_release.hpp"

namespace quelvar::desktop {
namespace {

namespace fs = std::filesystem;

class GioOpener : public ::testing::Test {
protected:
    void SetUp() override {
        const char* sandbox = std::getenv("QUELVAR_GIO_SANDBOX");
        if (!sandbox) GTEST_SKIP() << "needs the private XDG tree of gio_sandbox.sh";
        root = sandbox;
        set_opener_for_tests(nullptr);
        fs::remove(root / "opened.txt");
        const fs::path handler = root / "handler.sh";
        std::ofstream(handler) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >>'" << (root / "opened.txt").string() << "'\n";
        fs::permissions(handler, fs::perms::owner_all);
        std::ofstream(root / "data/applications/quelvar-visor.desktop")
            << "[Desktop Entry]\nType=Application\nName=Visor de prueba\nNoDisplay=true\n"
            << "Exec=" << handler.string() << " %f\nMimeType=application/pdf;\n";
        std::ofstream(root / "config/mimeapps.list") << "[Default Applications]\napplication/pdf=quelvar-visor.desktop\n";
    }

    std::string file(const std::string& name, const std::string& content) const {
        const fs::path p = root / "files" / name;
        std::ofstream(p, std::ios::binary) << content;
        return p.string();
    }

    // What the handler was asked to open, once it has run `count` times.
    std::vector<std::string> opened(size_t count) const {
        std::vector<std::string> lines;
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (true) {
            lines.clear();
            std::ifstream in(root / "opened.txt");
            for (std::string line; std::getline(in, line);) lines.push_back(line);
            if (lines.size() >= count || std::chrono::steady_clock::now() > limit) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return lines;
    }

    fs::path root;
};

Result<Unit> open_file(const std::string& path) {
    auto reply = test::call("open_local_file", test::obj({{"path", test::str(path)}}));
    if (!reply.ok) return fail(reply.text);
    return Unit{};
}

TEST_F(GioOpener, HandsTheFileToTheApplicationOfItsContentType) {
    const std::string by_name = file("declaracion.pdf", "%PDF-1.4\n");
    const std::string by_content = file("acuse", "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n");
    // Each handler runs on its own: the second is asked for once the first
    // has run, or a busy machine could run them in either order.
    ASSERT_TRUE(open_file(by_name)) << "by name";
    ASSERT_EQ(opened(1), std::vector<std::string>{by_name});
    ASSERT_TRUE(open_file(by_content)) << "by content";
    EXPECT_EQ(opened(2), (std::vector<std::string>{by_name, by_content}));
}

TEST_F(GioOpener, TypesWithoutAnApplicationAndNonRegularPathsOpenNothing) {
    const std::string pipe = (root / "files" / "tuberia.pdf").string();
    fs::remove(pipe);  // left by a run before in the same tree (--gtest_repeat)
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    bool waited_for_a_writer = false;
    Result<Unit> piped = Unit{};
    {
        const test::PipeRelease release(pipe);
        piped = open_file(pipe);
        waited_for_a_writer = release.released();
    }
    ASSERT_FALSE(piped);
    EXPECT_EQ(piped.error(), "La ruta no corresponde a un archivo: " + pipe);
    EXPECT_FALSE(waited_for_a_writer);

    auto unknown = open_file(file("datos.quelvar-sin-tipo", std::string("\x00\x01\x02\x03", 4)));
    ASSERT_FALSE(unknown);
    EXPECT_EQ(unknown.error().rfind("Windows encontró el archivo, pero no pudo abrirlo con la aplicación predeterminada: "
                                    "no hay una aplicación asociada al tipo ",
                                    0),
              0u)
        << unknown.error();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(fs::exists(root / "opened.txt"));
}

}  // namespace
}  // namespace quelvar::desktop
