/*
 * Exercises the pieces that join an application page to native code: the key a call must carry,
 * the scripts that carry it, the refusal of calls, the single delivery of an answer, and the
 * verdicts on addresses for requests, links, navigations and responses. The functions are called
 * directly with strings, mostly from tables walked in a loop, and the failing input is streamed
 * into the message. The answer tests share one arrangement: a Delivered record is filled by the
 * callback that record_into builds, so the record has to be declared before the AnswerOnce that
 * may still write to it while being destroyed.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <array>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ui/answer_once.hpp"
#include "ui/bridge_call.hpp"
#include "ui/invoke_key.hpp"
#include "ui/origin.hpp"
#include "ui/page_scripts.hpp"

namespace quelvar::ui {
namespace {

// Sixteen bytes print as two hex digits each, hence 32 characters. The set drops duplicates, so it
// reaches 8 entries only if no two rounds gave the same key.
TEST(InvokeKey, IsFreshHexOfSixteenBytes) {
    std::set<std::string> seen;
    for (int i = 0; i < 8; ++i) {
        auto key = InvokeKey::generate();
        // ASSERT ends the test here on failure, because the lines below dereference the result.
        ASSERT_TRUE(key.ok()) << key.error();
        EXPECT_EQ(key->text().size(), 32u);
        EXPECT_EQ(key->text().find_first_not_of("0123456789abcdef"), std::string::npos);
        seen.insert(key->text());
    }
    EXPECT_EQ(seen.size(), 8u);
}

TEST(InvokeKey, AcceptsOnlyTheExactKey) {
    std::array<uint8_t, 16> bytes{};
    // The bytes run from 0xA0 to 0xAF, all different, so the expected text fixes both the byte
    // order and the digit order: byte 0 gives "a0" and byte 15 gives "af".
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(0xA0 + i);
    const InvokeKey key = InvokeKey::from_bytes(bytes);
    EXPECT_EQ(key.text(), "a0a1a2a3a4a5a6a7a8a9aaabacadaeaf");
    EXPECT_TRUE(key.accepts("a0a1a2a3a4a5a6a7a8a9aaabacadaeaf"));
    // Length and content are tried apart: 31 and 33 characters, the right digits in upper case, a
    // change in the last digit only and one in the first only. A prefix match or a comparison that
    // ignores case would fail here. JavaScript turns an unset value into the text "undefined", so
    // that is tried too.
    for (const char* wrong : {"", "a0a1a2a3a4a5a6a7a8a9aaabacadaea", "a0a1a2a3a4a5a6a7a8a9aaabacadaeaf0",
                              "A0A1A2A3A4A5A6A7A8A9AAABACADAEAF", "a0a1a2a3a4a5a6a7a8a9aaabacadaea0",
                              "b0a1a2a3a4a5a6a7a8a9aaabacadaeaf", "undefined"}) {
        EXPECT_FALSE(key.accepts(wrong)) << wrong;
    }
}

TEST(PageScripts, OnlyThePrivateHalfCarriesTheKeyAndTheHandlers) {
    const std::string key = "0123456789abcdef0123456789abcdef";
    const std::string private_half = private_bridge_script(key);
    const std::string page_half = page_bridge_script();
    EXPECT_NE(private_half.find("const key = \"" + key + "\";"), std::string::npos);
    // The placeholder has to be gone altogether; a second occurrence left in the script would fail
    // here even though the key was found above.
    EXPECT_EQ(private_half.find("@KEY@"), std::string::npos);
    // Building the expected text from the constants ties the script to the header: changing a
    // handler name in one place alone breaks this check.
    EXPECT_NE(private_half.find(std::string("handlers.") + std::string(kInvokeHandler)), std::string::npos);
    EXPECT_NE(private_half.find(std::string("handlers.") + std::string(kOpenerHandler)), std::string::npos);
    EXPECT_NE(private_half.find("event.isTrusted"), std::string::npos);
    EXPECT_NE(page_half.find("__QUELVAR__"), std::string::npos);
    EXPECT_EQ(page_half.find("messageHandlers"), std::string::npos);
    // A plain substring search, so any word containing "key" in the page's half, even in a script
    // comment or an identifier such as "keydown", fails the test.
    EXPECT_EQ(page_half.find("key"), std::string::npos);
}

// The shell's own texts reach the views like any command's: Spanish.
TEST(BridgeCall, RefusesCallsFromElsewhereOrWithoutTheKeyInSpanish) {
    std::array<uint8_t, 16> bytes{};
    const InvokeKey key = InvokeKey::from_bytes(bytes);
    const std::string good = key.text();
    const std::string elsewhere = "Solo se aceptan llamadas de la página de la aplicación";
    const std::string bad_key = "La clave de invocación no es válida";
    // An empty key means the call carried none; an empty refusal means the call is let through.
    const struct {
        const char* page;
        std::optional<std::string> key;
        std::optional<std::string> refusal;
    } cases[] = {
        {"quelvar://app/index.html", good, std::nullopt},
        {"quelvar://app/index.html", std::string("00000000000000000000000000000001"), bad_key},
        {"quelvar://app/index.html", std::nullopt, bad_key},
        {"blob:quelvar://app/3f1e", good, elsewhere},
        {"https://example.com/", good, elsewhere},
        {"", good, elsewhere},
    };
    // Each refused row breaks a single condition: two keep the page and spoil or omit the key,
    // three keep the key and change the page. Which text wins when both are wrong is not pinned
    // down. A blob address of the application counts as elsewhere for calls, although the
    // navigation table below allows it.
    for (const auto& c : cases) EXPECT_EQ(refuse_call(c.page, c.key, key), c.refusal) << c.page;
    EXPECT_EQ(unanswered_call_text("get_clients"), "El comando get_clients terminó sin respuesta");
    EXPECT_EQ(kIncompleteCallText, "Llamada no válida: se requieren el nombre del comando y sus argumentos");
}

// Only the count is atomic. The other two members rely on the callback running once and on the
// reader joining the threads first. ok starts as true, so a test that expects false also proves
// that the callback wrote it.
struct Delivered {
    std::atomic<int> count{0};
    bool ok = true;
    std::string text;
};

// An answer as the tests give it: ok and the text.
using Said = std::pair<bool, std::string>;
using Once = AnswerOnce<Said>;

// The callback keeps a reference, not a copy, so the record must outlive it, including a delivery
// made from the AnswerOnce destructor.
Once::Deliver record_into(Delivered& d) {
    return [&d](Said said) {
        d.ok = said.first;
        d.text = std::move(said.second);
        // Counted last, once ok and text are written, so whoever sees the new count also sees the
        // answer that goes with it.
        d.count.fetch_add(1);
    };
}

TEST(AnswerOnce, DeliversTheFirstAnswerOnly) {
    Delivered d;
    {
        // The second argument is the answer to deliver if none is given. The inner block destroys
        // the object before the checks, so a count of 1 also shows that destruction adds nothing
        // after a real answer.
        Once once(record_into(d), {false, "unanswered"});
        EXPECT_TRUE(once.answer({true, "\"1.0.0\""}));
        // The return value tells the caller whether its answer was the one delivered; a late one
        // gets false and leaves the recorded text alone.
        EXPECT_FALSE(once.answer({false, "late"}));
    }
    EXPECT_EQ(d.count, 1);
    EXPECT_TRUE(d.ok);
    EXPECT_EQ(d.text, "\"1.0.0\"");
}

TEST(AnswerOnce, RejectsACallWhoseResponderIsDroppedUnanswered) {
    Delivered d;
    {
        auto once = std::make_shared<Once>(record_into(d), Said{false, unanswered_call_text("get_clients")});
        // Copying the shared pointer into the function makes the responder a second owner, as a
        // command holding on to its reply callback would be.
        std::function<void()> responder = [once] {};  // a command that forgets to answer
        once.reset();
        EXPECT_EQ(d.count, 0);  // still held by the responder
    }
    // Leaving the block destroyed the responder and with it the last reference, so the destructor
    // delivered the fallback given at construction.
    EXPECT_EQ(d.count, 1);
    EXPECT_FALSE(d.ok);
    EXPECT_EQ(d.text, "El comando get_clients terminó sin respuesta");
}

TEST(AnswerOnce, RacingAnswersFromManyThreadsDeliverOnce) {
    // One race may happen to run in sequence, so it is repeated with fresh objects.
    for (int round = 0; round < 50; ++round) {
        Delivered d;
        auto once = std::make_shared<Once>(record_into(d), Said{false, "unanswered"});
        std::atomic<int> winners{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < 6; ++t) {
            // The pointer and t are copied, since the loop moves on while the thread runs; winners
            // is taken by reference and stays alive until the joins.
            threads.emplace_back([once, &winners, t] {
                if (once->answer({t % 2 == 0, std::to_string(t)})) winners.fetch_add(1);
            });
        }
        // From here only the threads own the object, so the last of them to let go destroys it.
        // The count checked after the joins therefore covers that destruction as well.
        once.reset();
        for (auto& th : threads) th.join();
        EXPECT_EQ(winners, 1);
        EXPECT_EQ(d.count, 1);
        // Any of "0" to "5" may win; only the fallback is ruled out.
        EXPECT_NE(d.text, "unanswered");
    }
}

TEST(AppOrigin, ExtractsThePathOfOwnAddressesOnly) {
    // The accepted rows show the path cut at the query or fragment, kept percent-encoded, and set
    // to "/" when absent. The refused rows show that the host must match whole: a longer name, a
    // port or a user part before "@" is enough to fall outside the origin.
    const struct {
        const char* uri;
        const char* path;  // nullptr: not the application origin
    } cases[] = {
        {"quelvar://app/index.html", "/index.html"},
        {"quelvar://app/", "/"},
        {"quelvar://app", "/"},
        {"quelvar://app/assets/x.js?v=1#top", "/assets/x.js"},
        {"quelvar://app/a%20b", "/a%20b"},
        {"quelvar://app?x", "/"},
        {"quelvar://application/index.html", nullptr},
        {"quelvar://app.evil/index.html", nullptr},
        {"quelvar://app:8080/index.html", nullptr},
        {"quelvar://app@evil/index.html", nullptr},
        {"quelvar://other/index.html", nullptr},
        {"http://app/index.html", nullptr},
        {"https://example.com/quelvar://app/", nullptr},
        {"blob:quelvar://app/0b7c", nullptr},
        {"about:blank", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        const auto path = app_request_path(c.uri);
        if (c.path) {
            ASSERT_TRUE(path.has_value()) << c.uri;
            EXPECT_EQ(*path, c.path) << c.uri;
        } else {
            EXPECT_FALSE(path.has_value()) << c.uri;
        }
        // Both functions must agree on what the application's origin is, so the same table drives
        // them.
        EXPECT_EQ(is_app_uri(c.uri), c.path != nullptr) << c.uri;
    }
}

TEST(LinkOpener, AcceptsOnlyTheFourSchemes) {
    // The scheme is compared without regard to case, as the last two rows show.
    for (const char* uri : {"https://example.com/", "http://192.168.1.20:8080/x", "mailto:a@b.mx", "tel:+525555555555",
                            "HTTPS://EXAMPLE.COM/", "Mailto:x@y.z"}) {
        EXPECT_TRUE(opener_accepts(uri)) << uri;
    }
    for (const char* uri : {"file:///etc/passwd", "javascript:alert(1)", "quelvar://app/index.html", "ftp://x/",
                            "data:text/html,x", "blob:quelvar://app/1", "smb://server/share", "httpx://a",
                            "https", "//example.com/", "", ":https://a"}) {
        EXPECT_FALSE(opener_accepts(uri)) << uri;
    }
}

TEST(Navigation, WindowStaysOnTheApplicationOrigin) {
    using N = Navigation;
    const struct {
        const char* uri;
        bool new_window;
        N expected;
    } cases[] = {
        {"quelvar://app/index.html", false, N::Allow},
        {"quelvar://app/", false, N::Allow},
        {"blob:quelvar://app/3f1e", false, N::Allow},  // the page's own downloads
        {"blob:https://example.com/3f1e", false, N::Block},
        {"https://example.com/", false, N::Block},
        {"http://192.168.1.20:8080/api/health", false, N::Block},
        {"file:///home/user/a.pdf", false, N::Block},
        {"about:blank", false, N::Block},
        {"javascript:void(0)", false, N::Block},
        {"https://example.com/", true, N::OpenExternally},
        {"mailto:contador@example.com", true, N::OpenExternally},
        {"tel:5555555555", true, N::OpenExternally},
        {"http://example.com/", true, N::OpenExternally},
        {"file:///etc/passwd", true, N::Block},
        {"quelvar://app/index.html", true, N::Block},  // one window only
        {"about:blank", true, N::Block},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decide_navigation(c.uri, c.new_window), c.expected) << c.uri << " new_window=" << c.new_window;
    }
}

TEST(Navigation, FramesShowOnlyTheApplicationsOwnDocuments) {
    using R = Response;
    // In these rows main_frame changes the verdict only for the application's blob address: a
    // download in the main frame, blocked in a subframe.
    const struct {
        const char* uri;
        bool main_frame;
        R expected;
    } cases[] = {
        {"quelvar://app/index.html", true, R::Show},
        {"quelvar://app/index.html", false, R::Show},
        {"blob:quelvar://app/3f1e", true, R::Download},  // the page saving a file
        {"blob:quelvar://app/3f1e", false, R::Block},    // a document of its own in a subframe
        {"data:text/html,x", false, R::Block},
        {"https://example.com/", false, R::Block},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decide_response(c.uri, c.main_frame), c.expected) << c.uri << " main_frame=" << c.main_frame;
    }
}

}  // namespace
}  // namespace quelvar::ui
