// What every backend command answers when the wire brings what it does not
// expect, against a raw server on loopback: a reply that is no HTTP fails the
// exchange before a response head, and a success whose body cannot be read
// to its end, or does not decode, answers in the command's own words. The
// commands come from the command table, so none is missed.
#include <chrono>
#include <map>
#include <string>
#include <string_view>

#include "app/command_spec.hpp"
#include "backend/health.hpp"
#include "fixtures/command_test.hpp"
#include "fixtures/raw_server.hpp"

namespace quelvar::test {
namespace {

using namespace std::chrono_literals;
using fake::RawServer;

constexpr std::string_view kDecoding = "error decoding response body";
constexpr std::string_view kBodyError = "request or response body error";

// Commands that never talk to a backend.
bool is_local(const app::CommandSpec& c) { return c.mode == app::Mode::Sync || c.name == "discover_servers"; }

// How a command tells of a success whose body it could not use: its own
// sentence with the HTTP client's words in place of {}, the label-driven
// texts around its label, or null for a command that reads no reply.
enum class Style { Inline, Labeled, NoReply };
struct Texts {
    Style style;
    std::string_view text;    // the inline sentence, or the label
    std::string_view unread;  // the words for a body not read to its end
};

// One row per backend command: its sentence or label, and its words for a
// body not read to its end.
const std::map<std::string_view, Texts>& texts() {
    static const std::map<std::string_view, Texts> all = {
        // Sign-in, health, clients: a body not read to its end is named as one that does not decode.
        {"check_backend", {Style::Inline, "La respuesta del backend no es válida: {}", kDecoding}},
        {"get_auth_status", {Style::Labeled, "El estado de autenticación", kDecoding}},
        {"login", {Style::Labeled, "El inicio de sesión", kDecoding}},
        {"setup_admin", {Style::Labeled, "El registro del administrador", kDecoding}},
        {"logout", {Style::Labeled, "El cierre de sesión", kDecoding}},
        {"change_own_password", {Style::Labeled, "El cambio de contraseña del administrador", kDecoding}},
        {"get_clients", {Style::Inline, "La respuesta de contribuyentes no es válida: {}", kDecoding}},
        {"get_client_detail", {Style::Inline, "La respuesta del detalle no es válida: {}", kDecoding}},
        {"create_client", {Style::Inline, "La respuesta del alta no es válida: {}", kDecoding}},
        {"update_client", {Style::Inline, "La respuesta de la modificación no es válida: {}", kDecoding}},
        {"update_client_active", {Style::Inline, "La respuesta de estado no es válida: {}", kDecoding}},
        {"delete_client", {Style::Inline, "La respuesta de la eliminación no es válida: {}", kDecoding}},
        {"get_regimenes", {Style::Inline, "El catálogo de regímenes no es válido: {}", kDecoding}},
        {"get_obligaciones", {Style::Inline, "El catálogo de obligaciones no es válido: {}", kDecoding}},
        {"download_client_template", {Style::Labeled, "La plantilla Excel", kDecoding}},
        {"import_clients", {Style::Labeled, "La carga masiva", kDecoding}},
        // Obligations, declarations and IVA balances: a body error.
        {"update_declaration_status",
         {Style::Inline, "La respuesta del cambio de estado no es válida: {}", kBodyError}},
        {"generate_obligations", {Style::Inline, "La respuesta de obligaciones no es válida: {}", kBodyError}},
        {"update_obligations", {Style::Inline, "La respuesta de obligaciones no es válida: {}", kBodyError}},
        {"get_informative_clients", {Style::Inline, "La respuesta de informativas no es válida: {}", kBodyError}},
        {"update_informative_obligations",
         {Style::Inline, "La respuesta de informativas no es válida: {}", kBodyError}},
        {"get_iva_favor", {Style::Inline, "La respuesta del historial de IVA no es válida: {}", kBodyError}},
        {"select_iva_favor_declaration", {Style::NoReply, "", kBodyError}},
        {"add_iva_favor_manual_movement", {Style::NoReply, "", kBodyError}},
        // Pending tasks, dashboard and exercises.
        {"get_pending_tasks", {Style::Labeled, "Los pendientes", kBodyError}},
        {"create_pending_task", {Style::Labeled, "El pendiente", kBodyError}},
        {"update_pending_task_status", {Style::Labeled, "El estado del pendiente", kBodyError}},
        {"archive_pending_task", {Style::Labeled, "El archivado del pendiente", kBodyError}},
        {"delete_archived_pending_task",
         {Style::Inline, "La respuesta de la eliminación no es válida: {}", kBodyError}},
        {"get_dashboard", {Style::Inline, "La respuesta del dashboard no es válida: {}", kBodyError}},
        {"get_exercises", {Style::Inline, "La respuesta de ejercicios no es válida: {}", kBodyError}},
        {"enable_exercise", {Style::Inline, "La respuesta de habilitación no es válida: {}", kBodyError}},
        // Office settings.
        {"get_users", {Style::Labeled, "Los usuarios", kBodyError}},
        {"create_user", {Style::Labeled, "El alta del usuario", kBodyError}},
        {"reset_user_password", {Style::Labeled, "El cambio de contraseña", kBodyError}},
        {"delete_user", {Style::Inline, "La respuesta de la eliminación del usuario no es válida: {}", kBodyError}},
        {"set_user_clients", {Style::Labeled, "La asignación de contribuyentes", kBodyError}},
        {"get_email_configuration", {Style::Labeled, "La configuración de correo", kBodyError}},
        {"save_email_configuration", {Style::Labeled, "La configuración de correo", kBodyError}},
        {"start_email_oauth", {Style::Labeled, "El inicio de autenticación Microsoft", kBodyError}},
        {"poll_email_oauth", {Style::Labeled, "La autorización Microsoft", kBodyError}},
        {"send_email", {Style::Labeled, "El envío del correo", kBodyError}},
        {"get_email_log", {Style::Labeled, "La bitácora de correos", kBodyError}},
        {"get_scan_configuration", {Style::Labeled, "La configuración de escaneo", kBodyError}},
        {"update_scan_configuration", {Style::Labeled, "La configuración de escaneo", kBodyError}},
        {"get_scan_status", {Style::Labeled, "El estado del escaneo", kBodyError}},
        {"run_scan", {Style::Labeled, "El escaneo", kBodyError}},
        {"run_client_scan", {Style::Labeled, "El escaneo del contribuyente", kBodyError}},
        {"stop_scan", {Style::Labeled, "La detención del escaneo", kBodyError}},
        {"get_database_backup_configuration",
         {Style::Labeled, "La configuración del respaldo de la base de datos", kBodyError}},
        {"save_database_backup_configuration",
         {Style::Labeled, "La configuración del respaldo de la base de datos", kBodyError}},
        {"run_database_backup", {Style::Labeled, "El respaldo de la base de datos", kBodyError}},
        {"download_backup", {Style::Labeled, "El respaldo", kBodyError}},
        {"restore_backup", {Style::Labeled, "La restauración", kBodyError}},
    };
    return all;
}

std::string filled(std::string_view sentence, std::string_view words) {
    std::string out(sentence);
    return out.replace(out.find("{}"), 2, words);
}

// The answer to a success whose body could not be read to its end.
Reply unread_answer(const Texts& t) {
    switch (t.style) {
        case Style::Inline: return err(filled(t.text, t.unread));
        case Style::Labeled:
            return err("No se pudo leer la respuesta de " + std::string(t.text) + ": " + std::string(t.unread));
        case Style::NoReply: break;
    }
    return ok("null");
}

// The answer to a success whose body is the one byte x: not JSON.
Reply undecoded_answer(const Texts& t) {
    switch (t.style) {
        case Style::Inline: return err(filled(t.text, kDecoding));
        case Style::Labeled:
            return err("La respuesta de " + std::string(t.text) +
                       " no es válida: expected value at line 1 column 1. Cuerpo recibido: x");
        case Style::NoReply: break;
    }
    return ok("null");
}

class WireTexts : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        // A failed exchange with this computer tries the local start; a
        // stand-in that fails keeps it quick and is named after the text.
        backend::set_local_start_for_tests(backend::LocalStart{{"false"}});
    }
    void TearDown() override {
        backend::set_local_start_for_tests(std::nullopt);
        CommandTest::TearDown();
    }
    Reply run_against(const RawServer& server, std::string_view name) {
        return run_at(server.base_url(), name, command_limit(name)->members);
    }
};

TEST_F(WireTexts, TheTableNamesEveryBackendCommand) {
    std::size_t backend_commands = 0;
    for (const app::CommandSpec& c : app::command_table()) {
        if (is_local(c)) continue;
        ++backend_commands;
        EXPECT_TRUE(texts().contains(c.name)) << c.name;
        EXPECT_TRUE(command_limit(c.name)) << c.name;
    }
    EXPECT_EQ(texts().size(), backend_commands);
}

// An https backend typed as http, a mail server on the port, a status of
// other than three digits: the exchange fails before any response head, and
// every command answers the communication text with the request's URL.
// Before, each of them answered "builder error", a request never built.
TEST_F(WireTexts, AReplyThatIsNoHttpFailsTheSending) {
    struct Situation {
        std::string_view what;
        std::string reply;
        RawServer::When when;
    } situations[] = {
        {"a TLS alert", std::string("\x15\x03\x03\x00\x02\x02\x46", 7), RawServer::When::AfterRequest},
        {"a mail server's banner", "220 correo.oficina.mx ESMTP listo\r\n", RawServer::When::OnConnect},
        {"a status of four digits", "HTTP/1.1 2000 OK\r\nContent-Length: 2\r\n\r\n{}", RawServer::When::AfterRequest},
        {"a status of two digits", "HTTP/1.1 20 OK\r\nContent-Length: 2\r\n\r\n{}", RawServer::When::AfterRequest},
    };
    for (const Situation& s : situations) {
        RawServer server(s.reply, s.when);
        ASSERT_TRUE(server.listening());
        std::size_t sent = 0;
        for (const app::CommandSpec& c : app::command_table()) {
            if (is_local(c)) continue;
            SCOPED_TRACE(std::string(s.what) + ": " + std::string(c.name));
            ASSERT_TRUE(command_limit(c.name)) << "no call listed";
            const Reply got = run_against(server, c.name);
            // A greeting may answer before the server has read the request.
            ASSERT_TRUE(server.wait_for_requests(++sent));
            const std::optional<std::string> target = server.last_target();
            ASSERT_TRUE(target);
            std::string want = "Error de comunicación con el backend: error sending request for url (" +
                               server.base_url() + *target + ")";
            if (c.name == "check_backend") want += " schtasks.exe no pudo iniciar QuelvarBackendUser: ";
            EXPECT_EQ(got, err(want));
            EXPECT_EQ(target->substr(0, target->find('?')), command_limit(c.name)->path);
        }
    }
}

// A success whose body breaks off (announced longer, or a chunk cut short)
// answers in the words of the command's own texts; one whose body is whole
// but no JSON answers the decoding words, or the JSON reader's, everywhere.
TEST_F(WireTexts, ASuccessBodyNotReadToItsEndAnswersInTheCommandsOwnWords) {
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n";
    RawServer cut(head + "Content-Length: 64\r\n\r\n[1,");
    RawServer cut_chunk(head + "Transfer-Encoding: chunked\r\n\r\n10\r\n[1,");
    RawServer no_json(head + "Content-Length: 1\r\n\r\nx");
    for (const app::CommandSpec& c : app::command_table()) {
        if (is_local(c)) continue;
        SCOPED_TRACE(std::string(c.name));
        const Texts& t = texts().at(c.name);
        EXPECT_EQ(run_against(cut, c.name), unread_answer(t)) << "cut after 3 of 64 bytes";
        EXPECT_EQ(run_against(cut_chunk, c.name), unread_answer(t)) << "chunk cut after 3 of 16 bytes";
        EXPECT_EQ(run_against(no_json, c.name), undecoded_answer(t)) << "whole but no JSON";
    }
}

}  // namespace
}  // namespace quelvar::test
