/*
 * Hands a call's single answer to its delivery function: whoever empties deliver_ first under the
 * mutex delivers, and the destructor takes the same path with the fallback text.
 */
#include "ui/answer_once.hpp"

#include <utility>

namespace quelvar::ui {

AnswerOnce::AnswerOnce(Deliver deliver, std::string unanswered_text)
    : deliver_(std::move(deliver)), unanswered_text_(std::move(unanswered_text)) {}

AnswerOnce::~AnswerOnce() { answer(false, std::move(unanswered_text_)); }

bool AnswerOnce::answer(bool ok, std::string text) {
    Deliver deliver;
    {
        std::lock_guard lock(mutex_);
        deliver = std::exchange(deliver_, nullptr);
    }
    if (!deliver) return false;
    // Runs with the mutex released, so a callback that calls answer again gets false instead of
    // deadlocking.
    deliver(ok, std::move(text));
    return true;
}

std::string encode_bridge_reply(bool ok, std::string_view text) {
    std::string out;
    out.reserve(text.size() + 1);
    out.push_back(ok ? '1' : '0');
    out.append(text);
    return out;
}

}  // namespace quelvar::ui
