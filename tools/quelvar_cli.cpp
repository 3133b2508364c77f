// Runs one page command through the router, as the page would, and prints its
// answer: the reply's JSON (exit 0) or the error text (exit 1).
//   quelvar_cli NAME ['{"url":"http://127.0.0.1:8080"}']
//   quelvar_cli --commands
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>

#include "app/router.hpp"

int main(int argc, char** argv) {
    using quelvar::app::Answer;
    if (argc < 2) {
        std::fprintf(stderr, "uso: %s COMANDO [ARGUMENTOS_JSON] | --commands\n", argv[0]);
        return 2;
    }
    std::string name = argv[1];
    if (name == "--commands") {
        std::printf("%s\n", quelvar::app::command_table_json().c_str());
        return 0;
    }
    std::string args = argc > 2 ? argv[2] : "{}";

    std::mutex m;
    std::condition_variable cv;
    std::optional<Answer> answer;
    bool known = quelvar::app::dispatch_command(name, args, [&](Answer a) {
        std::lock_guard lock(m);
        answer = std::move(a);
        cv.notify_one();
    });
    if (!known) {
        std::printf("Command %s not found\n", name.c_str());
        return 1;
    }
    std::unique_lock lock(m);
    cv.wait(lock, [&] { return answer.has_value(); });
    const bool ok = answer->ok;
    std::printf("%s\n", quelvar::app::answer_text(std::move(*answer)).c_str());
    std::fflush(stdout);
    // Threads of other calls are not waited for, as in the program itself.
    std::_Exit(ok ? 0 : 1);
}
