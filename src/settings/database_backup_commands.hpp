#pragma once
// The backend's database backup: read and save its configuration, or have a
// backup made at once (the call waits up to 900 s for it, beside every other
// call).
#include <string>

#include "backend/result.hpp"
#include "settings/database_backup_records.hpp"

namespace quelvar::settings {

Result<DatabaseBackupConfiguration> get_database_backup_configuration(const std::string& url);
Result<DatabaseBackupConfiguration> save_database_backup_configuration(const std::string& url,
                                                                       const DatabaseBackupConfigurationInput& input);
Result<DatabaseBackupRunResult> run_database_backup(const std::string& url);

}  // namespace quelvar::settings
