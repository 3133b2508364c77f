// Calls run side by side: long requests in flight never hold up another call.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "app/router.hpp"
#include "fixtures/app_call.hpp"
#include "fixtures/fake_backend.hpp"

namespace quelvar::app {
namespace {

using namespace std::chrono_literals;

// The parked replies are held until their backend stops: another call
// answered before that was not held up by them, however long it took.
TEST(Concurrency, ParkedRequestsDoNotDelayAnotherCall) {
    fake::FakeBackend slow;
    slow.on("POST", "/api/auth/logout", fake::Reply::json("{}").held());
    std::atomic<int> answered{0};
    const std::string slow_args = test::obj({{"url", test::str(slow.base_url())}});
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(dispatch_command("logout", slow_args, [&](Answer) { ++answered; }));
    }
    ASSERT_TRUE(slow.wait_for_requests(10));

    fake::FakeBackend quick;
    quick.on("GET", "/api/auth/status", fake::Reply::json(R"({"setupRequired":false})"));
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(test::call("get_auth_status", test::obj({{"url", test::str(quick.base_url())}})),
                  test::ok(R"({"setupRequired":false})"));
    }
    EXPECT_EQ(answered.load(), 0);
    slow.stop();  // the parked calls now end with a transport failure, answered once each
    const auto until = std::chrono::steady_clock::now() + 60s;
    while (answered.load() < 10 && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(20ms);
    EXPECT_EQ(answered.load(), 10);
}

TEST(Concurrency, SynchronousCommandsAnswerBeforeDispatchReturns) {
    bool answered = false;
    ASSERT_TRUE(dispatch_command("get_system_version", "{}", [&](Answer a) {
        answered = true;
        EXPECT_EQ(a.text, "\"1.0.0\"");
    }));
    EXPECT_TRUE(answered);
}

}  // namespace
}  // namespace quelvar::app
