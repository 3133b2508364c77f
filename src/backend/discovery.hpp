#pragma once
// Finding backends on the local network with a UDP broadcast.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "backend/json/json.hpp"
#include "backend/result.hpp"

namespace quelvar::backend {

struct DiscoveryServer {
    std::uint16_t protocol_version{};
    std::optional<std::string> backend_version;
    std::string server_name;
    std::uint16_t api_port{};
    std::string host;  // always replaced by the sender's address
    static constexpr std::string_view json_name = "DiscoveryServer";
    static auto json_fields() {
        using json::field;
        return json::fields(field("protocol_version", &DiscoveryServer::protocol_version),
                            field("backend_version", &DiscoveryServer::backend_version),
                            field("server_name", &DiscoveryServer::server_name),
                            field("api_port", &DiscoveryServer::api_port),
                            field("host", &DiscoveryServer::host).or_default(std::string()));
    }
};

inline constexpr std::string_view kDiscoveryRequest = "QUELVAR_DISCOVERY_V1";

struct DiscoveryTarget {
    std::string address = "255.255.255.255";
    std::uint16_t port = 8767;
    std::chrono::milliseconds window{2000};
};

// The command: the request broadcast to port 8767, replies collected for 2
// seconds. It goes to the limited broadcast address and to the broadcast
// address of each interface that is up, so that a network without a default
// route is searched too; a backend reached both ways is listed once. Each
// reply is one datagram of at most 2 kB, and the first 256 servers are listed.
Result<std::vector<DiscoveryServer>> discover_servers();

// The same routine towards another destination (tests use loopback); only the
// limited broadcast address also goes out on the interfaces.
Result<std::vector<DiscoveryServer>> discover(const DiscoveryTarget& target);

}  // namespace quelvar::backend
