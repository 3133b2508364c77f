#pragma once
// The two folder pickers answer from the dialog's own response, later than
// dispatch returns, so they are handlers of their own.
#include "app/command_spec.hpp"

namespace quelvar::app {

void pick_working_folder(const CommandSpec&, Args&, Responder respond);
void pick_backup_folder(const CommandSpec&, Args&, Responder respond);

}  // namespace quelvar::app
