// A command whose code throws answers its call with a Spanish error text; the
// worker that ran it and the program go on. Commands of the tests' own throw
// here: none of the table's is meant to.
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <future>
#include <mutex>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "app/command_binding.hpp"
#include "app/task_pool.hpp"

namespace quelvar::app {
namespace {

using namespace std::chrono_literals;

Result<Unit> throws_runtime_error(const std::string&) { throw std::runtime_error("índice fuera de rango"); }
Result<Unit> runs_out_of_memory(const std::string&) { throw std::bad_alloc(); }
Result<Unit> throws_a_number(const std::string&) { throw 42; }

// A handler that answers and throws after: the call keeps its first answer.
void answers_then_throws(const CommandSpec&, Args&, Responder respond) {
    respond({true, "null"});
    throw std::logic_error("después de responder");
}
// A handler of its own (not a bound function) that throws before answering.
void throws_before_answering(const CommandSpec&, Args&, Responder) { throw std::out_of_range("fuera"); }

constexpr ArgSpec kUrl[] = {{"url", ArgType::Text}};

// Waits for every answer a call gets, the first one kept.
struct Answers {
    std::mutex m;
    std::condition_variable cv;
    std::optional<Answer> first;
    int count = 0;
    Responder responder() {
        return [this](Answer a) {
            std::lock_guard lock(m);
            if (++count == 1) first = std::move(a);
            cv.notify_all();
        };
    }
    Answer wait() {
        std::unique_lock lock(m);
        cv.wait_for(lock, 10s, [&] { return first.has_value(); });
        return first.value_or(Answer(false, "<no answer>"));
    }
};

struct Case {
    CommandSpec spec;
    std::string text;
};

const Case kCases[] = {
    {command<&throws_runtime_error>("falla_en_tiempo", Mode::Async, kUrl),
     "Error interno al ejecutar falla_en_tiempo: índice fuera de rango"},
    {command<&runs_out_of_memory>("sin_memoria", Mode::Async, kUrl),
     "Error interno al ejecutar sin_memoria: memoria insuficiente"},
    {command<&throws_a_number>("lanza_numero", Mode::Sync, kUrl), "Error interno al ejecutar lanza_numero"},
    {CommandSpec{"falla_propia", Mode::Sync, kUrl, &throws_before_answering, nullptr, nullptr},
     "Error interno al ejecutar falla_propia: fuera"},
    {CommandSpec{"falla_propia_async", Mode::Async, kUrl, &throws_before_answering, nullptr, nullptr},
     "Error interno al ejecutar falla_propia_async: fuera"},
};

// A bound function that throws answers through its own glue, as the table
// runs it.
TEST(CommandFaults, ABoundFunctionThatThrowsAnswersAnError) {
    for (const Case& c : kCases) {
        if (c.spec.signature == nullptr) continue;  // not a bound function
        SCOPED_TRACE(std::string(c.spec.name));
        Args args(R"({"url":"http://127.0.0.1:1"})");
        std::optional<Answer> got;
        c.spec.handler(c.spec, args, [&](Answer a) { got = std::move(a); });
        ASSERT_TRUE(got);
        EXPECT_FALSE(got->ok);
        EXPECT_EQ(got->text, c.text);
    }
}

// Started as the router starts a call, in either mode, every such command
// answers once, and the next call runs as ever.
TEST(CommandFaults, EveryStartedCallThatThrowsIsAnsweredOnce) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.spec.name));
        Answers answers;
        start_call(c.spec, R"({"url":"http://127.0.0.1:1"})", {}, answers.responder());
        const Answer got = answers.wait();
        EXPECT_FALSE(got.ok);
        EXPECT_EQ(got.text, c.text);
    }
    static const CommandSpec kAnswering[] = {{"responde_y_falla", Mode::Sync, kUrl, &answers_then_throws, nullptr},
                                             {"responde_y_falla", Mode::Async, kUrl, &answers_then_throws, nullptr}};
    for (const CommandSpec& spec : kAnswering) {
        Answers answers;
        start_call(spec, "{}", {}, answers.responder());
        EXPECT_TRUE(answers.wait().ok);
        std::this_thread::sleep_for(50ms);
        std::lock_guard lock(answers.m);
        EXPECT_EQ(answers.count, 1);
    }
}

// Runs a task that throws, then another; exits 0 when the second ran.
[[noreturn]] void throw_in_a_task_then_run_another() {
    run_task([] { throw std::runtime_error("falla"); });
    std::promise<void> ran;
    run_task([&] { ran.set_value(); });
    std::exit(ran.get_future().wait_for(10s) == std::future_status::ready ? 0 : 3);
}

// A task that throws all the same ends itself only: its worker takes the
// next task, and the process goes on.
TEST(TaskPoolDeathTest, AThrowingTaskEndsNeitherItsWorkerNorTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(throw_in_a_task_then_run_another(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace quelvar::app
