// The complete set of page commands, in the router's order. Each entry is the
// command's whole declaration: name, mode, arguments in decoding order, and the
// function that runs it.
#include <array>

#include "app/command_binding.hpp"
#include "app/picker_commands.hpp"
#include "backend/auth.hpp"
#include "backend/discovery.hpp"
#include "backend/health.hpp"
#include "clients/catalog_commands.hpp"
#include "clients/client_commands.hpp"
#include "clients/import_commands.hpp"
#include "desktop/desktop_commands.hpp"
#include "obligations/informative_commands.hpp"
#include "obligations/iva_commands.hpp"
#include "obligations/obligation_commands.hpp"
#include "workflow/dashboard_command.hpp"
#include "workflow/exercise_commands.hpp"
#include "workflow/pending_task_commands.hpp"

namespace quelvar::app {
namespace {

constexpr std::span<const ArgSpec> kNone{};
constexpr ArgSpec kUrl[] = {{"url", ArgType::Text}};
constexpr ArgSpec kUrlInputAuthCredentialsInput[] = {{"url", ArgType::Text}, {"input", ArgType::Record, "AuthCredentialsInput"}};
constexpr ArgSpec kUrlInputCreateUserInput[] = {{"url", ArgType::Text}, {"input", ArgType::Record, "CreateUserInput"}};
constexpr ArgSpec kUrlUserIdPassword[] = {{"url", ArgType::Text}, {"userId", ArgType::U64}, {"password", ArgType::Text}};
constexpr ArgSpec kUrlUserId[] = {{"url", ArgType::Text}, {"userId", ArgType::U64}};
constexpr ArgSpec kUrlCurrentPasswordNewPassword[] = {{"url", ArgType::Text}, {"currentPassword", ArgType::Text}, {"newPassword", ArgType::Text}};
constexpr ArgSpec kUrlUserIdClientIds[] = {{"url", ArgType::Text}, {"userId", ArgType::U64}, {"clientIds", ArgType::U64List}};
constexpr ArgSpec kUrlInputScanConfigurationInput[] = {{"url", ArgType::Text}, {"input", ArgType::Record, "ScanConfigurationInput"}};
constexpr ArgSpec kUrlInputDatabaseBackupConfigurationInput[] = {{"url", ArgType::Text}, {"input", ArgType::Record, "DatabaseBackupConfigurationInput"}};
constexpr ArgSpec kUrlClientId[] = {{"url", ArgType::Text}, {"clientId", ArgType::U64}};
constexpr ArgSpec kUrlInputEmailConfigurationInput[] = {{"url", ArgType::Text}, {"input", ArgType::Record, "EmailConfigurationInput"}};
constexpr ArgSpec kUrlInputSendEmailInput[] = {{"url", ArgType::Text}, {"input", ArgType::Record, "SendEmailInput"}};
constexpr ArgSpec kUrlYearMonth[] = {{"url", ArgType::Text}, {"year", ArgType::U16}, {"month", ArgType::U8}};
constexpr ArgSpec kUrlFileNameContent[] = {{"url", ArgType::Text}, {"fileName", ArgType::Text}, {"content", ArgType::Bytes}};
constexpr ArgSpec kUrlContent[] = {{"url", ArgType::Text}, {"content", ArgType::Bytes}};
constexpr ArgSpec kUrlArchived[] = {{"url", ArgType::Text}, {"archived", ArgType::Bool}};
constexpr ArgSpec kUrlInputPendingTaskInput[] = {{"url", ArgType::Text}, {"input", ArgType::Record, "PendingTaskInput"}};
constexpr ArgSpec kUrlTaskIdCompleted[] = {{"url", ArgType::Text}, {"taskId", ArgType::U64}, {"completed", ArgType::Bool}};
constexpr ArgSpec kUrlTaskId[] = {{"url", ArgType::Text}, {"taskId", ArgType::U64}};
constexpr ArgSpec kUrlYear[] = {{"url", ArgType::Text}, {"year", ArgType::U16}};
constexpr ArgSpec kUrlClientIdYearMonth[] = {{"url", ArgType::Text}, {"clientId", ArgType::U64}, {"year", ArgType::U16}, {"month", ArgType::U8}};
constexpr ArgSpec kUrlFilingId[] = {{"url", ArgType::Text}, {"filingId", ArgType::U64}};
constexpr ArgSpec kUrlFilingIdDateConceptAmountCents[] = {{"url", ArgType::Text}, {"filingId", ArgType::U64}, {"date", ArgType::Text}, {"concept", ArgType::Text}, {"amountCents", ArgType::I64}};
constexpr ArgSpec kUrlRegimenesSeleccionadas[] = {{"url", ArgType::Text}, {"regimenes", ArgType::TextList}, {"seleccionadas", ArgType::TextList}};
constexpr ArgSpec kUrlInputNewClientInput[] = {{"url", ArgType::Text}, {"input", ArgType::Record, "NewClientInput"}};
constexpr ArgSpec kUrlClientIdInputNewClientInput[] = {{"url", ArgType::Text}, {"clientId", ArgType::U64}, {"input", ArgType::Record, "NewClientInput"}};
constexpr ArgSpec kUrlClientIdActive[] = {{"url", ArgType::Text}, {"clientId", ArgType::U64}, {"active", ArgType::Bool}};
constexpr ArgSpec kUrlClientIdInputInformativeObligationsInput[] = {{"url", ArgType::Text}, {"clientId", ArgType::U64}, {"input", ArgType::Record, "InformativeObligationsInput"}};
constexpr ArgSpec kUrlDeclarationIdStatus[] = {{"url", ArgType::Text}, {"declarationId", ArgType::U64}, {"status", ArgType::Text}};
constexpr ArgSpec kPath[] = {{"path", ArgType::Text}};

const std::array kCommands = {
    command<&backend::check_backend>("check_backend", Mode::Async, kUrl),
    command<&desktop::get_system_version>("get_system_version", Mode::Sync, kNone),
    command<&backend::discover_servers>("discover_servers", Mode::Async, kNone),
    command<&backend::get_auth_status>("get_auth_status", Mode::Async, kUrl),
    command<&backend::setup_admin>("setup_admin", Mode::Async, kUrlInputAuthCredentialsInput),
    command<&backend::login>("login", Mode::Async, kUrlInputAuthCredentialsInput),
    command<&backend::logout>("logout", Mode::Async, kUrl),
    pending("get_users", Mode::Async, kUrl),
    pending("create_user", Mode::Async, kUrlInputCreateUserInput),
    pending("reset_user_password", Mode::Async, kUrlUserIdPassword),
    pending("delete_user", Mode::Async, kUrlUserId),
    command<&backend::change_own_password>("change_own_password", Mode::Async, kUrlCurrentPasswordNewPassword),
    pending("set_user_clients", Mode::Async, kUrlUserIdClientIds),
    pending("get_scan_configuration", Mode::Async, kUrl),
    pending("update_scan_configuration", Mode::Async, kUrlInputScanConfigurationInput),
    pending("get_database_backup_configuration", Mode::Async, kUrl),
    pending("save_database_backup_configuration", Mode::Async, kUrlInputDatabaseBackupConfigurationInput),
    pending("run_database_backup", Mode::Async, kUrl),
    pending("run_scan", Mode::Async, kUrl),
    pending("run_client_scan", Mode::Async, kUrlClientId),
    pending("stop_scan", Mode::Async, kUrl),
    pending("get_scan_status", Mode::Async, kUrl),
    CommandSpec{"pick_working_folder", Mode::Sync, kNone, &pick_working_folder, nullptr},
    CommandSpec{"pick_backup_folder", Mode::Sync, kNone, &pick_backup_folder, nullptr},
    pending("get_email_configuration", Mode::Async, kUrl),
    pending("save_email_configuration", Mode::Async, kUrlInputEmailConfigurationInput),
    pending("send_email", Mode::Async, kUrlInputSendEmailInput),
    pending("get_email_log", Mode::Async, kUrlYearMonth),
    pending("start_email_oauth", Mode::Async, kUrl),
    pending("poll_email_oauth", Mode::Async, kUrl),
    command<&desktop::open_external_url>("open_external_url", Mode::Sync, kUrl),
    command<&clients::download_client_template>("download_client_template", Mode::Async, kUrl),
    command<&clients::import_clients>("import_clients", Mode::Async, kUrlFileNameContent),
    pending("download_backup", Mode::Async, kUrl),
    pending("restore_backup", Mode::Async, kUrlContent),
    command<&workflow::get_dashboard>("get_dashboard", Mode::Async, kUrlYearMonth),
    command<&workflow::get_pending_tasks>("get_pending_tasks", Mode::Async, kUrlArchived),
    command<&workflow::create_pending_task>("create_pending_task", Mode::Async, kUrlInputPendingTaskInput),
    command<&workflow::update_pending_task_status>("update_pending_task_status", Mode::Async, kUrlTaskIdCompleted),
    command<&workflow::archive_pending_task>("archive_pending_task", Mode::Async, kUrlTaskId),
    command<&workflow::delete_archived_pending_task>("delete_archived_pending_task", Mode::Async, kUrlTaskId),
    command<&workflow::get_exercises>("get_exercises", Mode::Async, kUrl),
    command<&workflow::enable_exercise>("enable_exercise", Mode::Async, kUrlYear),
    command<&clients::get_clients>("get_clients", Mode::Async, kUrlYearMonth),
    command<&clients::get_client_detail>("get_client_detail", Mode::Async, kUrlClientIdYearMonth),
    command<&obligations::get_informative_clients>("get_informative_clients", Mode::Async, kUrlYearMonth),
    command<&obligations::get_iva_favor>("get_iva_favor", Mode::Async, kUrl),
    command<&obligations::select_iva_favor_declaration>("select_iva_favor_declaration", Mode::Async, kUrlFilingId),
    command<&obligations::add_iva_favor_manual_movement>("add_iva_favor_manual_movement", Mode::Async, kUrlFilingIdDateConceptAmountCents),
    command<&clients::get_regimenes>("get_regimenes", Mode::Async, kUrl),
    command<&clients::get_obligaciones>("get_obligaciones", Mode::Async, kUrlRegimenesSeleccionadas),
    command<&clients::create_client>("create_client", Mode::Async, kUrlInputNewClientInput),
    command<&clients::update_client>("update_client", Mode::Async, kUrlClientIdInputNewClientInput),
    command<&clients::update_client_active>("update_client_active", Mode::Async, kUrlClientIdActive),
    command<&obligations::update_informative_obligations>("update_informative_obligations", Mode::Async, kUrlClientIdInputInformativeObligationsInput),
    command<&clients::delete_client>("delete_client", Mode::Async, kUrlClientId),
    command<&obligations::generate_obligations>("generate_obligations", Mode::Async, kUrlClientIdYearMonth),
    command<&obligations::update_obligations>("update_obligations", Mode::Async, kUrlClientIdYearMonth),
    command<&obligations::update_declaration_status>("update_declaration_status", Mode::Async, kUrlDeclarationIdStatus),
    command<&desktop::open_local_file>("open_local_file", Mode::Sync, kPath),
    command<&desktop::open_local_location>("open_local_location", Mode::Sync, kPath),
};

}  // namespace

std::span<const CommandSpec> command_table() { return kCommands; }

}  // namespace quelvar::app
