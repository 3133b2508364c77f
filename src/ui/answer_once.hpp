#pragma once
// Every page call is answered exactly once: the first answer is delivered,
// later ones are dropped, and a call whose last responder goes away without
// answering gets an answer of its own instead of hanging the page.
#include <functional>
#include <mutex>
#include <utility>

namespace quelvar::ui {

template <class Reply>
class AnswerOnce {
public:
    using Deliver = std::function<void(Reply)>;

    AnswerOnce(Deliver deliver, Reply unanswered)
        : deliver_(std::move(deliver)), unanswered_(std::move(unanswered)) {}
    ~AnswerOnce() { answer(std::move(unanswered_)); }
    AnswerOnce(const AnswerOnce&) = delete;
    AnswerOnce& operator=(const AnswerOnce&) = delete;

    // True when this was the call's answer; false when one was given before.
    bool answer(Reply reply) {
        Deliver deliver;
        {
            std::lock_guard lock(mutex_);
            deliver = std::exchange(deliver_, nullptr);
        }
        if (!deliver) return false;
        deliver(std::move(reply));
        return true;
    }

private:
    std::mutex mutex_;
    Deliver deliver_;  // emptied by the first answer
    Reply unanswered_;
};

}  // namespace quelvar::ui
