/*
 * Reads and saves the database backup settings and starts a backup, as three requests to one
 * backend path told apart by their HTTP method. The settings calls both return the configuration
 * the backend answers with, so a caller can use the saved reply directly.
 */
#include "settings/database_backup_commands.hpp"

#include "backend/road.hpp"

namespace quelvar::settings {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view kPath = "/api/configuracion/respaldo-base";
// Shared by reading and saving, so a failure's label does not tell which of the two it was.
constexpr std::string_view kConfigurationLabel = "La configuración del respaldo de la base de datos";

}  // namespace

Result<DatabaseBackupConfiguration> get_database_backup_configuration(const std::string& url) {
    return backend::labeled_request<DatabaseBackupConfiguration>(
        {.url = url, .path = std::string(kPath), .limit = 10s,
         .unread = backend::UnreadBody::BodyError},
        kConfigurationLabel);
}

Result<DatabaseBackupConfiguration> save_database_backup_configuration(const std::string& url,
                                                                       const DatabaseBackupConfigurationInput& input) {
    return backend::labeled_request<DatabaseBackupConfiguration>(
        {.url = url, .method = http::Method::Put, .path = std::string(kPath), .body = json::to_json(input),
         .limit = 15s,
         .unread = backend::UnreadBody::BodyError},
        kConfigurationLabel);
}

Result<DatabaseBackupRunResult> run_database_backup(const std::string& url) {
    // Sends an empty JSON object because the run takes no options. The call may wait up to 900
    // seconds, that is 15 minutes.
    return backend::labeled_request<DatabaseBackupRunResult>(
        {.url = url, .method = http::Method::Post, .path = std::string(kPath), .body = "{}", .limit = 900s,
         .unread = backend::UnreadBody::BodyError},
        "El respaldo de la base de datos");
}

}  // namespace quelvar::settings
