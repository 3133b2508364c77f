#include "backend/health.hpp"

#include <algorithm>
#include <thread>

#include "backend/process.hpp"
#include "backend/road.hpp"
#include "backend/url.hpp"

namespace quelvar::backend {
namespace {

constexpr std::string_view kTask = "QuelvarBackendUser";
// A failed status is reported by its number alone: its body is never read.
constexpr InlineTexts kTexts{.failed = "El backend respondió con HTTP {}",
                             .invalid = "La respuesta del backend no es válida: {}"};

std::string ascii_lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// Starts the local backend; gives nothing when the start counts as requested,
// else the text that follows msg.
std::optional<std::string> request_local_start(const LocalStart& start) {
    auto ran = run_process(start.argv);
    if (!ran) return "No se pudo solicitar el inicio de la tarea del backend: " + ran.error();
    std::string out = json::lossy_utf8(ran->out) + " " + json::lossy_utf8(ran->err);
    // A unit or task that is already running counts as started.
    if (ran->exit_code == 0 || out.find("1056") != std::string::npos ||
        ascii_lower(out).find("already been started") != std::string::npos) {
        return std::nullopt;
    }
    return "schtasks.exe no pudo iniciar " + std::string(kTask) + ": " + std::string(trim_unicode(out));
}

}  // namespace

bool is_local_host(std::string host) {
    while (!host.empty() && (host.front() == '[' || host.front() == ']')) host.erase(host.begin());
    while (!host.empty() && (host.back() == '[' || host.back() == ']')) host.pop_back();
    host = ascii_lower(std::move(host));
    if (host == "localhost" || host == "127.0.0.1" || host == "::1") return true;
    return ascii_lower(computer_name()) == host;
}

Result<BackendHealth> check_backend_health(const std::string& url) {
    auto server = parse_server_url(url);
    if (!server) return fail(std::move(server).error());

    http::Request request;
    request.url = server->base + "/api/health";
    request.timeout = std::chrono::seconds(5);
    request.read = inline_bodies(kTexts);

    auto response = http::send(request);
    if (!response) {
        const http::Error& first = response.error();
        std::string msg = transport_failure(first);
        if (first.kind == http::ErrorKind::Client || !is_local_host(server->host)) return fail(std::move(msg));

        LocalStart start = current_local_start();
        if (auto why = request_local_start(start)) return fail(msg + " " + *why);

        auto deadline = std::chrono::steady_clock::now() + start.wait;
        for (;;) {
            // The deadline is tested only before each pause: an attempt begun in
            // time may finish after it, and its answer counts.
            if (std::chrono::steady_clock::now() >= deadline) {
                return fail(msg + " La tarea se solicitó, pero la API no respondió dentro del tiempo esperado.");
            }
            std::this_thread::sleep_for(start.pause);
            response = http::send(request);
            if (response) break;
        }
    }

    // A failed status is reported as such, without a start.
    auto health = decode_inline<BackendHealth>(*response, kTexts);
    if (!health) return health;
    if (health->status != "ok") return fail("El backend no reportó un estado válido");
    return health;
}

Result<BackendHealth> check_backend(const std::string& url) { return check_backend_health(url); }

}  // namespace quelvar::backend
