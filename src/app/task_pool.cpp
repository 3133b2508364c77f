#include "app/task_pool.hpp"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

namespace quelvar::app {
namespace {

constexpr auto kIdleLifetime = std::chrono::seconds(60);
constexpr auto kSpin = std::chrono::milliseconds(2);

class TaskPool {
public:
    void run(std::function<void()> task) {
        std::unique_lock lock(mutex_);
        queue_.push_back(std::move(task));
        queued_.store(queue_.size(), std::memory_order_release);
        // Every queued task needs a waiting worker of its own; a worker woken
        // but not yet running still counts as waiting, and so does one whose
        // task has finished its work.
        if (queue_.size() <= waiting_ + finishing_) {
            wake_.notify_one();
            return;
        }
        ++workers_;
        lock.unlock();
        try {
            std::thread([this] { work(); }).detach();
        } catch (const std::system_error&) {
            lock.lock();
            --workers_;
            if (workers_ == 0) {
                queue_.pop_back();
                throw;
            }
            // A busy worker takes the task when it is free.
        }
    }

    void finishing() {
        if (t_finishing) return;
        std::lock_guard lock(mutex_);
        t_finishing = true;
        ++finishing_;
    }

    static thread_local TaskPool* t_pool;
    static thread_local bool t_finishing;

private:
    void work() {
        std::unique_lock lock(mutex_);
        for (;;) {
            if (!queue_.empty()) {
                auto task = std::move(queue_.front());
                queue_.pop_front();
                queued_.store(queue_.size(), std::memory_order_release);
                lock.unlock();
                t_finishing = false;
                t_pool = this;
                try {
                    task();
                } catch (...) {
                    // A task answers its own failures; one that throws all the
                    // same ends itself, never the worker or the program.
                }
                task = nullptr;  // captured state goes before the next wait
                t_pool = nullptr;
                lock.lock();
                if (t_finishing) --finishing_;
                continue;
            }
            ++waiting_;
            // Calls tend to come in bursts: watch for the next one a moment
            // before sleeping, which spares it the wake-up of a sleeping thread.
            lock.unlock();
            const auto spin_end = std::chrono::steady_clock::now() + kSpin;
            while (queued_.load(std::memory_order_acquire) == 0 && std::chrono::steady_clock::now() < spin_end) {
                std::this_thread::yield();
            }
            lock.lock();
            bool woken = wake_.wait_for(lock, kIdleLifetime, [this] { return !queue_.empty(); });
            --waiting_;
            if (!woken) {
                --workers_;
                return;
            }
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> queue_;
    std::atomic<std::size_t> queued_{0};
    std::size_t waiting_ = 0;
    std::size_t finishing_ = 0;
    std::size_t workers_ = 0;
};

thread_local TaskPool* TaskPool::t_pool = nullptr;
thread_local bool TaskPool::t_finishing = false;

TaskPool& pool() {
    // Never destroyed: workers may still be waiting on it while the process ends.
    static TaskPool* p = new TaskPool;
    return *p;
}

}  // namespace

void run_task(std::function<void()> task) { pool().run(std::move(task)); }

void task_finishing() {
    if (TaskPool::t_pool) TaskPool::t_pool->finishing();
}

}  // namespace quelvar::app
