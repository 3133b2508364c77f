// The Configuración view's tab bar and its "Datos" tab: working folder and
// scans, the page-wide scan-status poll, client import, database backup and
// migration, plugged into the page core.
import "../../../styles/config-datos.css";
import { OP } from "../../operations.js";
import { onReady, onShellReset, provide } from "../../registry.js";
import { attachDatabaseBackupHandlers, loadDatabaseBackup } from "./backup-database.js";
import { attachConfigurationTabs, selectConfigurationTab } from "./config-tabs.js";
import { attachMigrationHandlers } from "./migration.js";
import { attachScanConfigurationHandlers, loadScanConfiguration } from "./scan-configuration.js";
import { pollScanStatus, resetScanChangeState, runClientScan, startScanPoll } from "./scan-poll.js";

// The client import card's handlers belong to the Contribuyentes view
// (contribuyentes-import.js); this tab only holds its markup.
provide(OP.selectConfigurationTab, selectConfigurationTab);
provide(OP.loadScanConfiguration, loadScanConfiguration);
provide(OP.startScanPoll, startScanPoll);
provide(OP.pollScanStatus, pollScanStatus);
provide(OP.runClientScan, runClientScan);
provide(OP.loadDatabaseBackup, loadDatabaseBackup);

onReady(() => {
  attachConfigurationTabs();
  attachScanConfigurationHandlers();
  attachDatabaseBackupHandlers();
  attachMigrationHandlers();
});

onShellReset(resetScanChangeState);
