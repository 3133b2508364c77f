#pragma once

namespace quelvar::desktop {

// Makes pick_folder show the toolkit's folder dialog; call on the main thread
// once the toolkit is initialised.
void install_gtk_folder_picker();

}  // namespace quelvar::desktop
