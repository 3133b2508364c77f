#pragma once
// What the desktop commands ask of the system: hand a link or a file to its
// default application, show a file or a folder in the file manager. Tests
// install a recording stand-in.
#include <memory>
#include <string>
#include <string_view>

#include "backend/result.hpp"

namespace quelvar::desktop {

class Opener {
public:
    virtual ~Opener() = default;
    // A web link to the default browser.
    virtual Result<Unit> open_uri(const std::string& uri) = 0;
    // A local file to the application registered for its content type, told
    // from the name and `head`, the file's first bytes as the caller read them
    // from the descriptor it checked: the opener never opens the path itself.
    virtual Result<Unit> open_file(const std::string& path, std::string_view head) = 0;
    // The file manager on a folder.
    virtual Result<Unit> open_folder(const std::string& path) = 0;
    // The file manager on a file's folder, the file selected.
    virtual Result<Unit> show_file(const std::string& path) = 0;
};

Opener& opener();
void set_opener_for_tests(std::shared_ptr<Opener> replacement);  // null restores the system one

}  // namespace quelvar::desktop
