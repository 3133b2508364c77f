#include "desktop/desktop_commands.hpp"

#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "backend/text.hpp"
#include "backend/url.hpp"
#include "desktop/opener.hpp"
#include "desktop/version.hpp"

namespace quelvar::desktop {
namespace {


// How much of a file's start the opener sees to tell its content type.
constexpr std::size_t kContentSample = 4096;

}  // namespace

Result<std::string> get_system_version() { return std::string(kVersion); }

Result<Unit> open_external_url(const std::string& url) {
    auto checked = parse_authorization_url(url);
    if (!checked) return fail(std::move(checked).error());
    auto opened = opener().open_uri(*checked);
    if (!opened) return fail("No se pudo abrir el navegador: " + opened.error());
    return Unit{};
}

Result<Unit> open_local_file(const std::string& raw) {
    const std::string path(trim_unicode(raw));
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return fail("No se pudo acceder al documento '" + path +
                    "'. Verifica que la ruta compartida esté disponible y que tengas permisos: " + os_error(errno));
    }
    const std::string not_a_file = "La ruta no corresponde a un archivo: " + path;
    if (!S_ISREG(info.st_mode)) return fail(not_a_file);
    const std::string cannot_open = "Windows encontró el archivo, pero no pudo abrirlo con la aplicación predeterminada: ";
    // Opened without waiting and checked again on the descriptor: a path
    // swapped for a pipe or a device after the check above must not hold the
    // window until a writer appears.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return fail(cannot_open + os_error(errno));
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return fail(not_a_file);
    }
    std::string head(kContentSample, '\0');
    const ssize_t got = ::read(fd, head.data(), head.size());
    const int read_error = errno;
    ::close(fd);
    if (got < 0) return fail(cannot_open + os_error(read_error));
    head.resize(static_cast<std::size_t>(got));
    // The path comes from backend records: it is only ever opened by the
    // application registered for its type, never run, and never seen by a shell.
    auto opened = opener().open_file(path, head);
    if (!opened) return fail(cannot_open + opened.error());
    return Unit{};
}

Result<Unit> open_local_location(const std::string& raw) {
    const std::string path(trim_unicode(raw));
    struct stat info {};
    Result<Unit> opened = Unit{};
    if (!path.empty() && ::stat(path.c_str(), &info) == 0) {
        opened = S_ISDIR(info.st_mode) ? opener().open_folder(path) : opener().show_file(path);
    } else {
        std::filesystem::path parent = std::filesystem::path(path).parent_path();
        std::error_code ec;
        if (path.empty() || parent.empty() || !std::filesystem::is_directory(parent, ec)) {
            return fail("No se localizó el archivo ni su carpeta: " + path);
        }
        opened = opener().open_folder(parent.string());
    }
    if (!opened) return fail("No se pudo abrir la ubicación: " + opened.error());
    return Unit{};
}

}  // namespace quelvar::desktop
