#pragma once
// A fake backend, a held session token and the page's way of calling a
// command: what every obligation, informative and IVA command test shares.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "backend/http/http.hpp"
#include "backend/session.hpp"
#include "fixtures/app_call.hpp"
#include "fixtures/fake_backend.hpp"

namespace quelvar::obligations_test {

using fake::Reply;
using test::err;
using test::ok;

// What the backend must have received.
struct Sent {
    std::string method;
    std::string target;
    std::optional<std::string> body;  // none: no body and no Content-Type
};

class ObligationCommand : public ::testing::Test {
protected:
    void SetUp() override { backend::set_session_token("tok"); }
    void TearDown() override {
        backend::set_session_token(std::nullopt);
        http::set_deadline_cap_for_tests(std::nullopt);
    }

    // Calls `name` with the backend's address (plus `suffix`, appended to the
    // base as the page might) and the remaining members, given as JSON text
    // that starts with a comma when not empty.
    test::Reply run(std::string_view name, std::string_view members = "", std::string_view suffix = "") {
        return run_at(backend.base_url() + std::string(suffix), name, members);
    }
    test::Reply run_at(const std::string& url, std::string_view name, std::string_view members = "") {
        return test::call(name, "{\"url\":" + test::str(url) + std::string(members) + "}", std::chrono::seconds(20));
    }

    void expect_sent(const Sent& want) {
        auto got = backend.last_request();
        ASSERT_TRUE(got) << "nothing was sent";
        EXPECT_EQ(got->method, want.method);
        EXPECT_EQ(got->target, want.target);
        EXPECT_EQ(got->header("authorization"), "Bearer tok");
        if (want.body) {
            EXPECT_EQ(got->header("content-type"), "application/json");
            EXPECT_EQ(got->body, *want.body);
        } else {
            EXPECT_FALSE(got->header("content-type"));
            EXPECT_EQ(got->body, "");
        }
    }

    fake::FakeBackend backend;
};

}  // namespace quelvar::obligations_test
