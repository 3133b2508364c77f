/*
 * Broadcasts a discovery request over UDP and collects the JSON replies until a deadline. One
 * unconnected socket does both: it sends to the target, and for the limited broadcast also to each
 * interface's own broadcast address, then polls for datagrams. Each reply is parsed, stamped with
 * its sender's address and added unless already listed. Failures before the wait are returned as
 * errors; later ones just end or skip, keeping what was found.
 */
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "backend/discovery.hpp"
#include "backend/text.hpp"

namespace quelvar::backend {
namespace {

// An office runs a handful of backends: the list keeps the first this many,
// so that a flood of replies cannot grow it (or the page's answer) unbounded.
constexpr std::size_t kMaxServers = 256;

class Socket {
public:
    explicit Socket(int fd) : fd_(fd) {}
    ~Socket() {
        if (fd_ >= 0) ::close(fd_);
    }
    // A copy would close the same descriptor twice, the second time perhaps one already reused
    // elsewhere.
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

// The broadcast address of each IPv4 interface that is up, once each. On a
// network without a default route the limited broadcast has nowhere to go,
// while these still reach every backend on the interfaces' own networks.
std::vector<in_addr_t> interface_broadcasts() {
    std::vector<in_addr_t> out;
    ifaddrs* list = nullptr;
    // Not an error for the caller: with no list, the limited broadcast alone remains.
    if (::getifaddrs(&list) != 0) return out;
    for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        // An interface without an address has a null pointer here, so that is tested before the
        // family.
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET) continue;
        if (!(entry->ifa_flags & IFF_UP) || !(entry->ifa_flags & IFF_BROADCAST) || !entry->ifa_broadaddr) continue;
        const in_addr_t address = reinterpret_cast<const sockaddr_in*>(entry->ifa_broadaddr)->sin_addr.s_addr;
        // The limited broadcast is skipped because discover() has already sent to it.
        if (address == htonl(INADDR_ANY) || address == htonl(INADDR_BROADCAST)) continue;
        // Two interfaces on one network share a broadcast address, which would otherwise get the
        // request twice.
        if (std::find(out.begin(), out.end(), address) == out.end()) out.push_back(address);
    }
    ::freeifaddrs(list);
    return out;
}

bool send_request(int fd, in_addr_t address, std::uint16_t port) {
    sockaddr_in dest{};
    dest.sin_family = AF_INET;
    dest.sin_port = htons(port);
    dest.sin_addr.s_addr = address;
    return ::sendto(fd, kDiscoveryRequest.data(), kDiscoveryRequest.size(), 0, reinterpret_cast<sockaddr*>(&dest),
                    sizeof dest) >= 0;
}

bool same_server(const DiscoveryServer& a, const DiscoveryServer& b) {
    // The version is left out: replies that differ only in it count as one server.
    return a.server_name == b.server_name && a.api_port == b.api_port && a.host == b.host;
}

}  // namespace

Result<std::vector<DiscoveryServer>> discover(const DiscoveryTarget& target) {
    Socket sock(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (sock.fd() < 0) return fail("No se pudo iniciar el descubrimiento: " + os_error(errno));
    sockaddr_in any{};
    any.sin_family = AF_INET;
    any.sin_addr.s_addr = htonl(INADDR_ANY);
    // Port 0 lets the kernel pick a free port; replies come back to it as the source of the
    // request.
    any.sin_port = 0;
    if (::bind(sock.fd(), reinterpret_cast<sockaddr*>(&any), sizeof any) != 0) {
        return fail("No se pudo iniciar el descubrimiento: " + os_error(errno));
    }
    int on = 1;
    // Without this option the kernel refuses to send to a broadcast address.
    if (::setsockopt(sock.fd(), SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0) {
        return fail("No se pudo habilitar el broadcast: " + os_error(errno));
    }
    sockaddr_in dest{};
    dest.sin_family = AF_INET;
    dest.sin_port = htons(target.port);
    // Accepts numeric IPv4 addresses only; a host name fails here, before anything is sent.
    if (::inet_pton(AF_INET, target.address.c_str(), &dest.sin_addr) != 1) {
        return fail("Destino de descubrimiento inválido: invalid socket address syntax");
    }
    bool sent = send_request(sock.fd(), dest.sin_addr.s_addr, target.port);
    // Saved at once, since the sends below overwrite errno and the final message reports this
    // first failure.
    const int limited_error = sent ? 0 : errno;
    if (dest.sin_addr.s_addr == htonl(INADDR_BROADCAST)) {
        // The send stands left of the || so that it runs for every address, even after one has
        // succeeded. A single success is enough to go on.
        for (in_addr_t address : interface_broadcasts()) sent = send_request(sock.fd(), address, target.port) || sent;
    }
    if (!sent) return fail("No se pudo enviar la solicitud de descubrimiento: " + os_error(limited_error));

    auto deadline = std::chrono::steady_clock::now() + target.window;
    std::vector<DiscoveryServer> found;
    char buffer[2048];
    for (;;) {
        // Rounded up so that a last 0.4 ms still waits 1 ms instead of counting as 0 and ending
        // early.
        auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{sock.fd(), POLLIN, 0};
        int ready = ::poll(&p, 1, static_cast<int>(left.count()));
        // A signal only interrupts the wait; the remaining time is worked out again, so the window
        // does not grow.
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        sockaddr_in from{};
        socklen_t from_len = sizeof from;
        // MSG_TRUNC makes the result the datagram's real length: 3000 bytes give 3000 though only
        // 2048 were stored, which the check below relies on.
        ssize_t n = ::recvfrom(sock.fd(), buffer, sizeof buffer, MSG_TRUNC, reinterpret_cast<sockaddr*>(&from),
                               &from_len);
        if (n < 0) break;
        // A datagram longer than the buffer would be read cut off: drop it
        // rather than read a truncated record.
        if (static_cast<std::size_t>(n) > sizeof buffer) continue;
        auto record = json::from_bytes<DiscoveryServer>(std::string_view(buffer, static_cast<std::size_t>(n)));
        if (!record) continue;
        char host[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &from.sin_addr, host, sizeof host);
        // Set before the comparison below, which includes the host.
        record->host = host;
        bool repeat = false;
        for (const auto& known : found) repeat = repeat || same_server(known, *record);
        // Once the list is full, replies are still read until the deadline but no longer kept.
        if (!repeat && found.size() < kMaxServers) found.push_back(std::move(*record));
    }
    // An empty list is a success: the request went out and no usable reply came.
    return found;
}

Result<std::vector<DiscoveryServer>> discover_servers() { return discover(DiscoveryTarget{}); }

}  // namespace quelvar::backend
