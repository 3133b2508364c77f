// Desktop commands through the router, with a recording stand-in for the system.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "fixtures/app_call.hpp"
#include "fixtures/pipe_release.hpp"
#include "desktop/opener.hpp"

namespace quelvar::desktop {
namespace {

// Turns each request to the system into one line of text with a leading word for the method used,
// so a test can compare kind, target and order at once.
struct Recorder final : Opener {
    std::vector<std::string> calls;
    bool refuse = false;
    // Records first and refuses afterwards, so a refused request still appears in calls. The
    // reason "sin aplicación" is what the tests expect at the end of each command's own sentence.
    Result<Unit> note(std::string what) {
        calls.push_back(std::move(what));
        if (refuse) return fail("sin aplicación");
        return Unit{};
    }
    Result<Unit> open_uri(const std::string& uri) override { return note("uri " + uri); }
    // The head goes in brackets so that a test can see which leading bytes were handed over along
    // with the path.
    Result<Unit> open_file(const std::string& path, std::string_view head) override {
        return note("file " + path + " [" + std::string(head) + "]");
    }
    Result<Unit> open_folder(const std::string& path) override { return note("folder " + path); }
    Result<Unit> show_file(const std::string& path) override { return note("show " + path); }
};

// Gives each test a new recorder and a directory holding one document, declaracion.pdf, and one
// folder, carpeta. The test shares ownership of the recorder with the code that installs it, so it
// can read calls and switch refuse while commands run.
class DesktopCommands : public ::testing::Test {
protected:
    void SetUp() override {
        recorder = std::make_shared<Recorder>();
        set_opener_for_tests(recorder);
        // The process number keeps test processes that run at the same time out of each other's
        // directory.
        dir = std::filesystem::temp_directory_path() / ("quelvar-desktop-" + std::to_string(::getpid()));
        // Creates the base directory as well as carpeta, so it has to come before the file is
        // written.
        std::filesystem::create_directories(dir / "carpeta");
        // The stream is a temporary that closes at the end of the statement, so the four bytes are
        // in the file before any command reads it.
        std::ofstream(dir / "declaracion.pdf") << "%PDF";
    }
    // Runs even after a failed assertion. It takes the recorder out of use and removes whatever
    // the test left in the directory, including the pipe and the socket.
    void TearDown() override {
        set_opener_for_tests(nullptr);
        std::filesystem::remove_all(dir);
    }
    std::string path(const std::string& name) const { return (dir / name).string(); }
    std::shared_ptr<Recorder> recorder;
    std::filesystem::path dir;
};

TEST_F(DesktopCommands, SystemVersion) {
    EXPECT_EQ(test::call("get_system_version"), test::ok("\"1.0.0\""));
    // Arguments given as null have to work like arguments left out.
    EXPECT_EQ(test::call("get_system_version", "null"), test::ok("\"1.0.0\""));
}

TEST_F(DesktopCommands, ExternalUrlAcceptsOnlyHttps) {
    struct Case {
        std::string url;
        test::Reply reply;
        std::string opened;
    } cases[] = {
        {" https://login.example.com/authorize?x=1 ", test::ok("null"), "uri https://login.example.com/authorize?x=1"},
        {"HTTPS://Login.Example.com", test::ok("null"), "uri https://login.example.com/"},
        {"http://login.example.com/", test::err("La URL de autorización debe utilizar HTTPS."), ""},
        {"autorizar", test::err("La URL de autorización no es válida: relative URL without a base"), ""},
    };
    for (const auto& c : cases) {
        // One recorder serves the whole table, so without this the calls of earlier cases would be
        // compared again.
        recorder->calls.clear();
        EXPECT_EQ(test::call("open_external_url", test::obj({{"url", test::str(c.url)}})), c.reply) << c.url;
        EXPECT_EQ(recorder->calls, c.opened.empty() ? std::vector<std::string>{} : std::vector{c.opened});
    }
    // Stays set for the rest of the test, so it has to come after the cases that expect success.
    recorder->refuse = true;
    EXPECT_EQ(test::call("open_external_url", R"({"url":"https://a.example"})"),
              test::err("No se pudo abrir el navegador: sin aplicación"));
}

// Spaces and line breaks around the path are removed before it is used, which is why a path of
// three spaces is reported as ''. A folder and a missing document get different texts, and both
// are found before the opener is asked.
TEST_F(DesktopCommands, LocalFileChecksThePathFirst) {
    auto open = [](const std::string& p) { return test::call("open_local_file", test::obj({{"path", test::str(p)}})); };
    EXPECT_EQ(open("  " + path("declaracion.pdf") + "\n"), test::ok("null"));
    EXPECT_EQ(recorder->calls, std::vector<std::string>{"file " + path("declaracion.pdf") + " [%PDF]"});
    EXPECT_EQ(open(path("carpeta")), test::err("La ruta no corresponde a un archivo: " + path("carpeta")));
    EXPECT_EQ(open("   "), test::err("No se pudo acceder al documento ''. Verifica que la ruta compartida esté "
                                     "disponible y que tengas permisos: No such file or directory (os error 2)"));
    recorder->refuse = true;
    EXPECT_EQ(open(path("declaracion.pdf")),
              test::err("Windows encontró el archivo, pero no pudo abrirlo con la aplicación predeterminada: sin aplicación"));
    EXPECT_EQ(test::call("open_local_file", "{}"), test::err("command open_local_file missing required key path"));
}

// Opening a pipe for reading waits for a writer; a socket or a device is no
// document either. Each answers at once, and nothing reaches the opener.
TEST_F(DesktopCommands, LocalFileRefusesWhatIsNotARegularFile) {
    ASSERT_EQ(::mkfifo(path("tuberia.pdf").c_str(), 0600), 0);
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socket_path = path("socket.pdf");
    // sun_path is an array of fixed size and the copy below includes the terminating zero, hence
    // "less than". With a long temporary directory the test stops here instead of writing past the
    // end.
    ASSERT_LT(socket_path.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, socket_path.c_str(), socket_path.size() + 1);
    // Binding creates the socket file at that path, which is all the test needs; nobody has to
    // listen or connect.
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    {
        // The block limits how long the release exists: it is gone before the pipe is used again
        // further down. The check inside the loop names the target whose answer had to wait.
        const test::PipeRelease release(path("tuberia.pdf"));
        for (const std::string& target : {path("tuberia.pdf"), socket_path, std::string("/dev/null"), path("carpeta")}) {
            EXPECT_EQ(test::call("open_local_file", test::obj({{"path", test::str(target)}})),
                      test::err("La ruta no corresponde a un archivo: " + target));
            EXPECT_FALSE(release.released()) << target << " was answered only once the pipe had a writer";
        }
    }
    ::close(listener);
    // Checked before open_local_location adds its own entry, so the list still proves that none of
    // the four targets was handed over.
    EXPECT_EQ(recorder->calls, std::vector<std::string>{});
    // Showing a pipe in its folder opens nothing either.
    EXPECT_EQ(test::call("open_local_location", test::obj({{"path", test::str(path("tuberia.pdf"))}})), test::ok("null"));
    EXPECT_EQ(recorder->calls, std::vector<std::string>{"show " + path("tuberia.pdf")});
}

// A file is shown in its folder, a folder is opened itself, and a missing file leads to its parent
// folder if that exists. "falta/x.pdf" has neither and is an error, as is an empty path.
TEST_F(DesktopCommands, LocalLocationFallsBackToTheFolder) {
    auto open = [](const std::string& p) {
        return test::call("open_local_location", test::obj({{"path", test::str(p)}}));
    };
    EXPECT_EQ(open(path("declaracion.pdf")), test::ok("null"));
    EXPECT_EQ(open(path("carpeta")), test::ok("null"));
    EXPECT_EQ(open(path("borrado.pdf")), test::ok("null"));
    // Compares the three calls together, so their order counts too. The extra parentheses keep the
    // macro from treating the commas inside the braces as separators between its arguments.
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"show " + path("declaracion.pdf"), "folder " + path("carpeta"),
                                                         "folder " + dir.string()}));
    EXPECT_EQ(open(path("falta/x.pdf")), test::err("No se localizó el archivo ni su carpeta: " + path("falta/x.pdf")));
    EXPECT_EQ(open(""), test::err("No se localizó el archivo ni su carpeta: "));
    recorder->refuse = true;
    EXPECT_EQ(open(path("carpeta")), test::err("No se pudo abrir la ubicación: sin aplicación"));
}

}  // namespace
}  // namespace quelvar::desktop
