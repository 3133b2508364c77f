// Each backend command keeps its own time limit. Every deadline is scaled by
// one factor, chosen so that the limit under test lasts 2 s, and each
// command's wait is timed against a reply held for 1.3 of it: the command
// answers the time-out text, and no sooner than its limit. A command whose
// limit were one step shorter (two thirds of it at most: 5, 10, 15, 30, 60,
// 900 s) answers too soon; one a step longer (1.5 of it at least) gets the
// reply. Neither side leans on the machine's speed: the fixture can only make
// the reply later, and a time-out never comes before its deadline.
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
using Clock = std::chrono::steady_clock;

constexpr auto kScaled = 2000ms;
constexpr auto kPast = 2600ms;  // 1.3 of the scaled limit

struct Timed {
    Reply answer;
    Clock::duration took;
};

class CommandDeadlines : public CommandTest {
protected:
    void TearDown() override {
        backend::set_local_start_for_tests(std::nullopt);
        CommandTest::TearDown();
    }

    // Runs the rows side by side against replies held for `delay`, each timed
    // from before its call.
    std::vector<Timed> run_all(const std::vector<const CommandLimit*>& rows, std::chrono::milliseconds delay) {
        for (const CommandLimit* row : rows)
            backend.on(std::string(row->method), std::string(row->path),
                       fake::Reply::json(R"({"error":"Detalle"})", 409).after(delay));
        std::vector<Timed> answers(rows.size());
        std::vector<std::thread> threads;
        for (std::size_t i = 0; i < rows.size(); ++i)
            threads.emplace_back([&, i] {
                const auto begun = Clock::now();
                answers[i].answer = run(rows[i]->name, rows[i]->members);
                answers[i].took = Clock::now() - begun;
            });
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
        const auto past = run_all(rows, kPast);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            SCOPED_TRACE(std::string(rows[i]->name));
            std::string want = kTimedOut;
            if (rows[i]->name == "check_backend") want += " schtasks.exe no pudo iniciar QuelvarBackendUser: ";
            EXPECT_EQ(past[i].answer, err(want));
            // A millisecond's rounding aside: the limit one step shorter is far below.
            EXPECT_GE(past[i].took, kScaled - 5ms);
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
    for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(answers[i].answer, err("Detalle")) << rows[i]->name;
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
