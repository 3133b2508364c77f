// The "error" string of a refusal whose body is not valid UTF-8. A command
// of the inline style reads the body's bytes: such a body is unreadable and
// the command answers its own sentence with the status. The label-driven
// style reads the body as text, each invalid sequence U+FFFD, and answers
// the string so read.
#include <string>

#include "fixtures/command_limits.hpp"
#include "fixtures/command_test.hpp"

namespace quelvar::test {
namespace {

class ErrorBodyTexts : public CommandTest {};

TEST_F(ErrorBodyTexts, InvalidUtf8IsUnreadableInlineAndReplacedInLabels) {
    const std::string broken = "{\"error\":\"No se puede\xFF\"}";
    const std::string whole = R"({"error":"No se puede"})";
    struct Case {
        std::string name, answer;  // the answer to the broken body
    } cases[] = {
        {"create_client", "El alta respondió con HTTP 409 Conflict"},
        {"update_client", "La modificación respondió con HTTP 409 Conflict"},
        {"update_client_active", "El cambio de estado respondió con HTTP 409 Conflict"},
        {"delete_client", "La eliminación respondió con HTTP 409 Conflict"},
        {"update_declaration_status", "El cambio de estado respondió con HTTP 409 Conflict"},
        {"generate_obligations", "La operación respondió con HTTP 409 Conflict"},
        {"update_obligations", "La operación respondió con HTTP 409 Conflict"},
        {"update_informative_obligations", "La actualización de informativas respondió con HTTP 409 Conflict"},
        {"get_iva_favor", "El historial de IVA respondió con HTTP 409 Conflict"},
        {"select_iva_favor_declaration", "No se pudo seleccionar la declaración (HTTP 409 Conflict)"},
        {"add_iva_favor_manual_movement", "No se pudo guardar la disminución manual (HTTP 409 Conflict)"},
        {"enable_exercise", "La habilitación respondió con HTTP 409 Conflict"},
        {"delete_archived_pending_task", "La eliminación respondió con HTTP 409 Conflict"},
        // Label-driven, the deletion of a user's refusal among them.
        {"get_pending_tasks", "No se puede\uFFFD"},
        {"delete_user", "No se puede\uFFFD"},
        {"login", "No se puede\uFFFD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CommandLimit* row = command_limit(c.name);
        ASSERT_NE(row, nullptr);
        const std::string method(row->method), path(row->path), members(row->members);
        backend.on(method, path, fake::Reply::json(broken, 409));
        EXPECT_EQ(run(c.name, members), err(c.answer));
        backend.on(method, path, fake::Reply::json(whole, 409));
        EXPECT_EQ(run(c.name, members), err("No se puede"));
    }
}

}  // namespace
}  // namespace quelvar::test
