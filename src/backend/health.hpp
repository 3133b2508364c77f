#pragma once
// Health check of a backend, with the start of a backend installed on this
// computer when it does not answer.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "backend/json/json.hpp"
#include "backend/result.hpp"

namespace quelvar::backend {

struct BackendHealth {
    std::string status;
    std::string service;
    std::uint16_t protocol_version{};
    std::optional<std::string> backend_version;
    std::string server_name;
    std::uint16_t api_port{};
    static constexpr std::string_view json_name = "BackendHealth";
    static auto json_fields() {
        using json::field;
        return json::fields(field("status", &BackendHealth::status), field("service", &BackendHealth::service),
                            field("protocol_version", &BackendHealth::protocol_version),
                            field("backend_version", &BackendHealth::backend_version),
                            field("server_name", &BackendHealth::server_name),
                            field("api_port", &BackendHealth::api_port));
    }
};

Result<BackendHealth> check_backend(const std::string& url);
Result<BackendHealth> check_backend_health(const std::string& url);

// How a local backend is started and awaited. Tests replace the program and
// shorten the waits; the program always gets an argument list, never a shell.
struct LocalStart {
    std::vector<std::string> argv;
    std::chrono::milliseconds wait{10000};
    std::chrono::milliseconds pause{500};
};
LocalStart default_local_start();
void set_local_start_for_tests(std::optional<LocalStart> start);

// Whether a URL host names this computer.
bool is_local_host(std::string host);

}  // namespace quelvar::backend
