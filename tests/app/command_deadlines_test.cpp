// Each backend command keeps its own time limit. Every deadline is scaled by
// one factor, chosen so that the limit under test lasts 2 s: a reply a
// little inside it is answered, one a little past it gives the time-out text.
// The margins tell each listed limit from its neighbours (5, 10, 15, 30, 60,
// 900 s): a command whose limit were one step off fails one of the two.
#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "app/command_spec.hpp"
#include "backend/health.hpp"
#include "fixtures/command_test.hpp"

namespace quelvar::test {
namespace {

using namespace std::chrono_literals;

const std::string kTimeout = "Tiempo de espera agotado. Verifica que el backend, el nombre y el puerto sean correctos.";
constexpr auto kScaled = 2000ms;
constexpr auto kInside = 1500ms;  // 0.75 of the scaled limit
constexpr auto kPast = 2600ms;    // 1.3 of it

class CommandDeadlines : public CommandTest {
protected:
    void TearDown() override {
        backend::set_local_start_for_tests(std::nullopt);
        CommandTest::TearDown();
    }

    // Runs the rows side by side against replies held for `delay`.
    std::vector<Reply> run_all(const std::vector<const CommandLimit*>& rows, std::chrono::milliseconds delay) {
        for (const CommandLimit* row : rows)
            backend.on(std::string(row->method), std::string(row->path),
                       fake::Reply::json(R"({"error":"Detalle"})", 409).after(delay));
        std::vector<Reply> answers(rows.size());
        std::vector<std::thread> threads;
        for (std::size_t i = 0; i < rows.size(); ++i)
            threads.emplace_back([&, i] { answers[i] = run(rows[i]->name, rows[i]->members); });
        for (auto& t : threads) t.join();
        return answers;
    }
};

TEST_F(CommandDeadlines, EachCommandKeepsItsOwnLimit) {
    // A time-out on this computer's address tries the local start; a stand-in
    // that fails keeps it quick and is named after the time-out text.
    backend::set_local_start_for_tests(backend::LocalStart{{"false"}});
    std::map<std::chrono::seconds, std::vector<const CommandLimit*>> by_limit;
    for (const CommandLimit& row : command_limits())
        if (row.limit) by_limit[*row.limit].push_back(&row);

    for (const auto& [limit, rows] : by_limit) {
        SCOPED_TRACE(std::to_string(limit.count()) + " s");
        http::set_deadline_scale_for_tests(std::chrono::duration<double>(kScaled).count() / double(limit.count()));
        auto inside = run_all(rows, kInside);
        auto past = run_all(rows, kPast);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            SCOPED_TRACE(std::string(rows[i]->name));
            EXPECT_NE(inside[i].text, kTimeout);
            EXPECT_NE(inside[i].text, "<no answer in time>");
            std::string want = kTimeout;
            if (rows[i]->name == "check_backend") want += " schtasks.exe no pudo iniciar QuelvarBackendUser: ";
            EXPECT_EQ(past[i], err(want));
        }
    }
}

// The sign-in commands have no limit at all: scaling adds none.
TEST_F(CommandDeadlines, SignInCommandsWaitForTheirAnswer) {
    http::set_deadline_scale_for_tests(0.0001);  // any real limit would last at most 90 ms
    std::vector<const CommandLimit*> rows;
    for (const CommandLimit& row : command_limits())
        if (!row.limit) rows.push_back(&row);
    ASSERT_EQ(rows.size(), 3u);
    auto answers = run_all(rows, 400ms);
    for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(answers[i], err("Detalle")) << rows[i]->name;
}

// The table covers every command that talks to a backend: every
// asynchronous one but discovery.
TEST_F(CommandDeadlines, TheTableListsEveryBackendCommand) {
    std::size_t backend_commands = 0;
    for (const app::CommandSpec& c : app::command_table()) {
        if (c.mode == app::Mode::Sync || c.name == "discover_servers") continue;
        ++backend_commands;
        EXPECT_TRUE(command_limit(c.name)) << c.name;
    }
    EXPECT_EQ(command_limits().size(), backend_commands);
}

}  // namespace
}  // namespace quelvar::test
