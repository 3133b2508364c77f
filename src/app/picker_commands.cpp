/*
 * Both commands open a folder dialog through pick and differ only in its title.
 */
#include "app/picker_commands.hpp"

#include "desktop/pickers.hpp"

namespace quelvar::app {
namespace {

void pick(const std::string& title, Responder respond) {
    desktop::pick_folder(title, [respond = std::move(respond)](std::optional<std::string> folder) {
        // Ending without a folder is still an ok answer, null; a folder goes out as a JSON string.
        respond({true, folder ? json::to_json(*folder) : std::string("null")});
    });
}

}  // namespace

void pick_working_folder(const CommandSpec&, Args&, Responder respond) {
    pick("Seleccionar carpeta de trabajo", std::move(respond));
}

void pick_backup_folder(const CommandSpec&, Args&, Responder respond) {
    pick("Seleccionar carpeta para respaldos automatizados", std::move(respond));
}

}  // namespace quelvar::app
