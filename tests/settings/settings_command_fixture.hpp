#pragma once
// The suite of the settings command tests: the shared base plus a call that
// checks its one request, and the label-driven decode text.
#include <string>
#include <string_view>

#include "fixtures/command_test.hpp"

namespace quelvar::settings_test {

using fake::Reply;
using test::err;
using test::ok;
using test::Sent;

class SettingsCommand : public test::CommandTest {
protected:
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

    // The label-driven text for a 2xx reply that does not decode.
    static std::string invalid(std::string_view label, std::string_view reader_message, std::string_view body) {
        return "La respuesta de " + std::string(label) + " no es válida: " + std::string(reader_message) +
               ". Cuerpo recibido: " + std::string(body);
    }
};

}  // namespace quelvar::settings_test
