#pragma once
// A fake backend, a held session token and the page's way of calling a
// command: what the settings command tests share.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "backend/http/http.hpp"
#include "backend/session.hpp"
#include "fixtures/app_call.hpp"
#include "fixtures/fake_backend.hpp"

namespace quelvar::settings_test {

using fake::Reply;
using test::err;
using test::ok;

// What the backend must have received.
struct Sent {
    std::string method;
    std::string target;
    std::optional<std::string> body;  // none: no body and no Content-Type
};

class SettingsCommand : public ::testing::Test {
protected:
    void SetUp() override { backend::set_session_token("tok"); }
    void TearDown() override {
        backend::set_session_token(std::nullopt);
        http::set_deadline_cap_for_tests(std::nullopt);
    }

    // Calls `name` with the backend's address (plus `suffix`, appended as the
    // page might) and further members: JSON text starting with a comma.
    test::Reply run(std::string_view name, std::string_view members = "", std::string_view suffix = "") {
        std::string args = "{\"url\":" + test::str(backend.base_url() + std::string(suffix)) +
                           std::string(members) + "}";
        return test::call(name, args, std::chrono::seconds(20));
    }

    // Answers `reply` on the route of `sent`, calls the command and checks
    // that exactly that one request went out.
    test::Reply run_against(const Sent& sent, const Reply& reply, std::string_view name,
                            std::string_view members = "", std::string_view suffix = "") {
        backend.on(sent.method, sent.target.substr(0, sent.target.find('?')), reply);
        backend.clear_requests();
        test::Reply answer = run(name, members, suffix);
        EXPECT_EQ(backend.request_count(), 1u);
        expect_sent(sent);
        return answer;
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

    // The label-driven text for a 2xx reply that does not decode.
    static std::string invalid(std::string_view label, std::string_view reader_message, std::string_view body) {
        return "La respuesta de " + std::string(label) + " no es válida: " + std::string(reader_message) +
               ". Cuerpo recibido: " + std::string(body);
    }

    fake::FakeBackend backend;
};

}  // namespace quelvar::settings_test
