#pragma once
// Every page call is answered exactly once: the first answer is delivered,
// later ones are dropped, and a call whose last responder goes away without
// answering is rejected with a text of its own instead of hanging the page.
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace quelvar::ui {

class AnswerOnce {
public:
    using Deliver = std::function<void(bool ok, std::string text)>;

    AnswerOnce(Deliver deliver, std::string unanswered_text);
    ~AnswerOnce();
    AnswerOnce(const AnswerOnce&) = delete;
    AnswerOnce& operator=(const AnswerOnce&) = delete;

    // True when this was the call's answer; false when one was given before.
    bool answer(bool ok, std::string text);

private:
    std::mutex mutex_;
    Deliver deliver_;  // emptied by the first answer
    std::string unanswered_text_;
};

// The text handed back to the bridge script: "1" and the reply's JSON, or
// "0" and the error text, which rejects the page's promise as it is.
std::string encode_bridge_reply(bool ok, std::string_view text);

}  // namespace quelvar::ui
