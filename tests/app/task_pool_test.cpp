#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "app/task_pool.hpp"

namespace quelvar::app {
namespace {

// Every task must be running at the same time as all the others: each waits
// until all have started, which only ends if none waits behind another.
void run_all_at_once(int count) {
    std::mutex m;
    std::condition_variable cv;
    int started = 0, finished = 0;
    for (int i = 0; i < count; ++i) {
        run_task([&] {
            std::unique_lock lock(m);
            ++started;
            cv.notify_all();
            cv.wait_for(lock, std::chrono::seconds(10), [&] { return started == count; });
            ++finished;
            cv.notify_all();
        });
    }
    std::unique_lock lock(m);
    ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(20), [&] { return finished == count; }));
    EXPECT_EQ(started, count);
}

TEST(TaskPool, RunsEveryTaskAtOnceWhateverTheNumber) {
    run_all_at_once(3 * static_cast<int>(std::thread::hardware_concurrency()) + 5);
    // Workers freed by the first round serve the next one, and more start when needed.
    run_all_at_once(2);
    run_all_at_once(40);
}

}  // namespace
}  // namespace quelvar::app
