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
#include "settings/database_backup_commands.hpp"
#include "settings/email_configuration_commands.hpp"
#include "settings/email_oauth_commands.hpp"
#include "settings/email_sending_commands.hpp"
#include "settings/migration_commands.hpp"
#include "settings/scan_commands.hpp"
#include "settings/scan_configuration_commands.hpp"
#include "settings/user_commands.hpp"
#include "workflow/dashboard_command.hpp"
#include "workflow/exercise_commands.hpp"
#include "workflow/pending_task_commands.hpp"

namespace quelvar::app {
namespace {

// With no keys listed, decoding has nothing to fail on, and a function without parameters is
// applied to an empty tuple.
constexpr std::span<const ArgSpec> kNone{};
// CommandSpec keeps a span, not a copy, so these arrays need static storage for as long as the
// table is in use. Where `url` occurs it comes first. secret_sample skips it by that key, so a
// command with this array alone gets an empty sample.
constexpr ArgSpec kUrl[] = {{"url", ArgType::Text}};
// The third field has to equal the record type's json_name, because signature() reports that name.
// Decoding goes by the function's parameter type and takes only the key from here, so a wrong type
// or record name would not alter decoding; it would only show when compared with the signature.
constexpr ArgSpec kUrlInputAuthCredentialsInput[] = {{"url", ArgType::Text}, {"input", ArgType::Record, "AuthCredentialsInput"}};
constexpr ArgSpec kUrlInputCreateUserInput[] = {{"url", ArgType::Text}, {"input", ArgType::Record, "CreateUserInput"}};
// Keys pair with the function's parameters by position: entry 1, `userId`, fills the second
// parameter. Each key also goes through names_secret, whose result is handed to from_argument, so
// renaming one can change how its value is treated as well as what the page must send.
constexpr ArgSpec kUrlUserIdPassword[] = {{"url", ArgType::Text}, {"userId", ArgType::U64}, {"password", ArgType::Text}};
constexpr ArgSpec kUrlUserId[] = {{"url", ArgType::Text}, {"userId", ArgType::U64}};
// Both passwords are Text, so swapping these two entries would still compile and still match the
// signature, yet each value would land in the other's parameter. Keep them in the function's
// parameter order.
constexpr ArgSpec kUrlCurrentPasswordNewPassword[] = {{"url", ArgType::Text}, {"currentPassword", ArgType::Text}, {"newPassword", ArgType::Text}};
// The sample made for this list is `,"userId":1,"clientIds":[]`: integers become 1 and lists stay
// empty.
constexpr ArgSpec kUrlUserIdClientIds[] = {{"url", ArgType::Text}, {"userId", ArgType::U64}, {"clientIds", ArgType::U64List}};
constexpr ArgSpec kUrlInputScanConfigurationInput[] = {{"url", ArgType::Text}, {"input", ArgType::Record, "ScanConfigurationInput"}};
constexpr ArgSpec kUrlInputDatabaseBackupConfigurationInput[] = {{"url", ArgType::Text}, {"input", ArgType::Record, "DatabaseBackupConfigurationInput"}};
// One array can serve several commands, here run_client_scan and delete_client, so an edit changes
// the declared arguments of both.
constexpr ArgSpec kUrlClientId[] = {{"url", ArgType::Text}, {"clientId", ArgType::U64}};
constexpr ArgSpec kUrlInputEmailConfigurationInput[] = {{"url", ArgType::Text}, {"input", ArgType::Record, "EmailConfigurationInput"}};
constexpr ArgSpec kUrlInputSendEmailInput[] = {{"url", ArgType::Text}, {"input", ArgType::Record, "SendEmailInput"}};
// 2025 needs the 16 bits of U16, while a month fits in U8. The type alone does not hold a month to
// 1 through 12, since U8 reaches 255. The sample is `,"year":2025,"month":1`, because sample_arg
// treats the key `year` apart from other integers.
constexpr ArgSpec kUrlYearMonth[] = {{"url", ArgType::Text}, {"year", ArgType::U16}, {"month", ArgType::U8}};
// `fileName` is decoded first, so a bad name ends the call before the content is touched. Content
// that came as bytes is moved out of Args without a parse; otherwise it is decoded from the
// member's raw JSON text.
constexpr ArgSpec kUrlFileNameContent[] = {{"url", ArgType::Text}, {"fileName", ArgType::Text}, {"content", ArgType::Bytes}};
constexpr ArgSpec kUrlContent[] = {{"url", ArgType::Text}, {"content", ArgType::Bytes}};
// A missing `archived` is an error and is not taken as false: decode_arg fails for any key it
// cannot find.
constexpr ArgSpec kUrlArchived[] = {{"url", ArgType::Text}, {"archived", ArgType::Bool}};
constexpr ArgSpec kUrlInputPendingTaskInput[] = {{"url", ArgType::Text}, {"input", ArgType::Record, "PendingTaskInput"}};
constexpr ArgSpec kUrlTaskIdCompleted[] = {{"url", ArgType::Text}, {"taskId", ArgType::U64}, {"completed", ArgType::Bool}};
constexpr ArgSpec kUrlTaskId[] = {{"url", ArgType::Text}, {"taskId", ArgType::U64}};
constexpr ArgSpec kUrlYear[] = {{"url", ArgType::Text}, {"year", ArgType::U16}};
// Decoding runs left to right and stops at the first failure, so a call lacking both `clientId`
// and `month` is told only about `clientId`.
constexpr ArgSpec kUrlClientIdYearMonth[] = {{"url", ArgType::Text}, {"clientId", ArgType::U64}, {"year", ArgType::U16}, {"month", ArgType::U8}};
constexpr ArgSpec kUrlFilingId[] = {{"url", ArgType::Text}, {"filingId", ArgType::U64}};
// I64 is signed, so `amountCents` can carry a negative amount. `date` is plain Text: the declared
// type says nothing about the form it must have.
constexpr ArgSpec kUrlFilingIdDateConceptAmountCents[] = {{"url", ArgType::Text}, {"filingId", ArgType::U64}, {"date", ArgType::Text}, {"concept", ArgType::Text}, {"amountCents", ArgType::I64}};
// Two lists of the same type: as with the two passwords, a swap here would pass a comparison of
// types. An absent list is an error and is not read as an empty one.
constexpr ArgSpec kUrlRegimenesSeleccionadas[] = {{"url", ArgType::Text}, {"regimenes", ArgType::TextList}, {"seleccionadas", ArgType::TextList}};
constexpr ArgSpec kUrlInputNewClientInput[] = {{"url", ArgType::Text}, {"input", ArgType::Record, "NewClientInput"}};
// `clientId` precedes the record, so a bad id is reported before anything inside `input` is looked
// at.
constexpr ArgSpec kUrlClientIdInputNewClientInput[] = {{"url", ArgType::Text}, {"clientId", ArgType::U64}, {"input", ArgType::Record, "NewClientInput"}};
constexpr ArgSpec kUrlClientIdActive[] = {{"url", ArgType::Text}, {"clientId", ArgType::U64}, {"active", ArgType::Bool}};
constexpr ArgSpec kUrlClientIdInputInformativeObligationsInput[] = {{"url", ArgType::Text}, {"clientId", ArgType::U64}, {"input", ArgType::Record, "InformativeObligationsInput"}};
// `status` travels as Text, so this declaration sets no list of accepted values.
constexpr ArgSpec kUrlDeclarationIdStatus[] = {{"url", ArgType::Text}, {"declarationId", ArgType::U64}, {"status", ArgType::Text}};
// There is no `url` to leave out here, so secret_sample includes `path`, the first and only
// member.
constexpr ArgSpec kPath[] = {{"path", ArgType::Text}};

// The array's type and length are deduced, so every element must be a CommandSpec. command<>
// accepts only a plain function returning a Result, since FnTraits is defined for no other form.
// The two folder pickers are written out because they are handlers themselves: they receive Args
// and the Responder directly, without invoke's decoding and catch block, and have neither
// signature nor sampler, so code walking the table must test those pointers for null. A Sync entry
// runs on the calling thread and holds it until its handler returns.
const std::array kCommands = {
    command<&backend::check_backend>("check_backend", Mode::Async, kUrl),
    command<&desktop::get_system_version>("get_system_version", Mode::Sync, kNone),
    command<&backend::discover_servers>("discover_servers", Mode::Async, kNone),
    command<&backend::get_auth_status>("get_auth_status", Mode::Async, kUrl),
    command<&backend::setup_admin>("setup_admin", Mode::Async, kUrlInputAuthCredentialsInput),
    command<&backend::login>("login", Mode::Async, kUrlInputAuthCredentialsInput),
    command<&backend::logout>("logout", Mode::Async, kUrl),
    command<&settings::get_users>("get_users", Mode::Async, kUrl),
    command<&settings::create_user>("create_user", Mode::Async, kUrlInputCreateUserInput),
    command<&settings::reset_user_password>("reset_user_password", Mode::Async, kUrlUserIdPassword),
    command<&settings::delete_user>("delete_user", Mode::Async, kUrlUserId),
    command<&backend::change_own_password>("change_own_password", Mode::Async, kUrlCurrentPasswordNewPassword),
    command<&settings::set_user_clients>("set_user_clients", Mode::Async, kUrlUserIdClientIds),
    command<&settings::get_scan_configuration>("get_scan_configuration", Mode::Async, kUrl),
    command<&settings::update_scan_configuration>("update_scan_configuration", Mode::Async, kUrlInputScanConfigurationInput),
    command<&settings::get_database_backup_configuration>("get_database_backup_configuration", Mode::Async, kUrl),
    command<&settings::save_database_backup_configuration>("save_database_backup_configuration", Mode::Async, kUrlInputDatabaseBackupConfigurationInput),
    command<&settings::run_database_backup>("run_database_backup", Mode::Async, kUrl),
    command<&settings::run_scan>("run_scan", Mode::Async, kUrl),
    command<&settings::run_client_scan>("run_client_scan", Mode::Async, kUrlClientId),
    command<&settings::stop_scan>("stop_scan", Mode::Async, kUrl),
    command<&settings::get_scan_status>("get_scan_status", Mode::Async, kUrl),
    CommandSpec{"pick_working_folder", Mode::Sync, kNone, &pick_working_folder, nullptr, nullptr},
    CommandSpec{"pick_backup_folder", Mode::Sync, kNone, &pick_backup_folder, nullptr, nullptr},
    command<&settings::get_email_configuration>("get_email_configuration", Mode::Async, kUrl),
    command<&settings::save_email_configuration>("save_email_configuration", Mode::Async, kUrlInputEmailConfigurationInput),
    command<&settings::send_email>("send_email", Mode::Async, kUrlInputSendEmailInput),
    command<&settings::get_email_log>("get_email_log", Mode::Async, kUrlYearMonth),
    command<&settings::start_email_oauth>("start_email_oauth", Mode::Async, kUrl),
    command<&settings::poll_email_oauth>("poll_email_oauth", Mode::Async, kUrl),
    command<&desktop::open_external_url>("open_external_url", Mode::Sync, kUrl),
    command<&clients::download_client_template>("download_client_template", Mode::Async, kUrl),
    command<&clients::import_clients>("import_clients", Mode::Async, kUrlFileNameContent),
    command<&settings::download_backup>("download_backup", Mode::Async, kUrl),
    command<&settings::restore_backup>("restore_backup", Mode::Async, kUrlContent),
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

// The span refers to the static array, so it stays valid for the whole run and keeps the order
// above.
std::span<const CommandSpec> command_table() { return kCommands; }

}  // namespace quelvar::app
