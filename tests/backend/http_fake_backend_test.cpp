// The test doubles themselves: other tests lean on their promises.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <thread>

#include "backend/http/http.hpp"
#include "fixtures/discovery_responder.hpp"
#include "fixtures/fake_backend.hpp"

namespace quelvar {
namespace {

using namespace std::chrono_literals;
using fake::Reply;

// Exercises two in-process doubles over real sockets: an HTTP backend that answers from scripted
// routes, and a UDP responder that answers a discovery request with scripted datagrams. The HTTP
// tests register routes, send requests with fetch() or http::send, then compare the replies and
// what the backend recorded. The discovery test goes through ask(), which collects datagrams
// together with their sender addresses. Some replies are held or delayed on purpose, so the long
// timeouts only bound a failure and are not what a passing run waits for.
Result<http::Response, http::Error> fetch(const std::string& url, std::chrono::milliseconds timeout = 5s) {
    http::Request r;
    r.url = url;
    r.timeout = timeout;
    return http::send(r);
}

TEST(FakeBackend, RepliesInOrderThenRepeatsTheLast) {
    fake::FakeBackend backend;
    ASSERT_TRUE(backend.listening()) << backend.error();
    EXPECT_EQ(backend.base_url(), "http://127.0.0.1:" + std::to_string(backend.port()));
    backend.on("GET", "/api/health", {Reply::json("{}", 503), Reply::json(R"({"status":"ok"})")});

    std::vector<int> statuses;
    for (int i = 0; i < 3; ++i) statuses.push_back(fetch(backend.url("/api/health?x=1"))->status);
    EXPECT_EQ(statuses, (std::vector<int>{503, 200, 200}));

    auto unknown = fetch(backend.url("/api/otra"));
    EXPECT_EQ(unknown->status, 404);
    EXPECT_EQ(unknown->body, R"({"error":"not found"})");

    auto seen = backend.requests();
    // Three health requests plus the unmatched one: a request that gets a 404 is recorded as well.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].path(), "/api/health");
    EXPECT_EQ(seen[0].query(), "x=1");
    EXPECT_EQ(seen[3].target, "/api/otra");
}

TEST(FakeBackend, ARouteWithItsQueryAnswersThatTargetBeforeThePathAlone) {
    fake::FakeBackend backend;
    // Registered before the route with the query, so the cases below show that the exact target
    // wins whatever the order of registration.
    backend.on("GET", "/api/pendientes", Reply::json("[]"));
    backend.on("GET", "/api/pendientes?archived=true", Reply::json(R"([{"id":1}])"));
    backend.on("GET", "/api/clientes?year=2026&month=2", {Reply::json(R"({"month":2})", 500), Reply::json(R"({"month":2})")});

    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/api/pendientes?archived=true", R"([{"id":1}])"},
        {"/api/pendientes?archived=false", "[]"},
        {"/api/pendientes", "[]"},
        // Only the exact target: another order or another parameter is the path's.
        {"/api/pendientes?archived=true&x=1", "[]"},
        {"/api/clientes?year=2026&month=3", R"({"error":"not found"})"},
    };
    for (const auto& [target, body] : cases) EXPECT_EQ(fetch(backend.url(target))->body, body) << target;
    // Each route keeps its own sequence of replies.
    EXPECT_EQ(fetch(backend.url("/api/clientes?year=2026&month=2"))->status, 500);
    // The 500 went to the request before this one; the earlier month=3 request, which matched no
    // route, used up none of the sequence.
    EXPECT_EQ(fetch(backend.url("/api/clientes?year=2026&month=2"))->status, 200);
}

// The parked replies are held until the backend stops, so the other replies
// are answered while they are parked, however long either takes.
TEST(FakeBackend, ParkedRepliesDoNotHoldUpOthers) {
    fake::FakeBackend backend;
    backend.on("GET", "/api/escaneo/ejecutar", Reply::json("{}").held());
    backend.on("GET", "/api/escaneo/estado", Reply::json(R"({"running":true})"));

    // Counts clients whose fetch has returned, with a response or an error alike, since the result
    // is discarded.
    std::atomic<int> parked_done{0};
    std::vector<std::thread> parked;
    for (int i = 0; i < 12; ++i)
        parked.emplace_back([&] {
            (void)fetch(backend.url("/api/escaneo/ejecutar"), 600s);
            ++parked_done;
        });
    // All twelve must have arrived before the loop below, or it could pass without any reply being
    // parked.
    ASSERT_TRUE(backend.wait_for_requests(12));

    for (int i = 0; i < 5; ++i) {
        auto status = fetch(backend.url("/api/escaneo/estado"), 60s);
        ASSERT_TRUE(status.ok());
        EXPECT_EQ(status->body, R"({"running":true})");
    }
    EXPECT_EQ(parked_done.load(), 0);

    backend.stop();  // wakes the parked replies: their clients see the connection end
    // Joining before stop() would leave the clients waiting for up to 600 s. The threads also hold
    // references to backend and parked_done, so they must end before those go out of scope.
    for (auto& t : parked) t.join();
    EXPECT_EQ(parked_done.load(), 12);
}

TEST(FakeBackend, RecordsRequestBodiesAndObservesEachOnce) {
    fake::FakeBackend backend;
    // Atomic, so the count holds whichever thread runs the observer.
    std::atomic<int> observed{0};
    backend.set_observer([&](const fake::Request& r) {
        if (r.method == "POST") ++observed;
    });
    backend.on("POST", "/api/x", Reply::json("{}"));
    http::Request r;
    r.method = http::Method::Post;
    r.url = backend.url("/api/x");
    // 200,001 bytes, the last one never valid in UTF-8, so the recorded body matches only if it is
    // kept whole and byte for byte.
    r.body = std::string(200000, 'a') + "\xff";
    ASSERT_TRUE(http::send(r).ok());
    EXPECT_EQ(backend.last_request()->body, *r.body);
    EXPECT_EQ(observed.load(), 1);
}

// The defaulted equality compares both fields, so a single check covers what was sent and which
// address it came from.
struct Datagram {
    std::string payload;
    std::string sender;  // IPv4 address it came from
    bool operator==(const Datagram&) const = default;
};

// Sends one datagram to 127.0.0.1:port and collects what comes back within `wait`
// (or until `expected` datagrams are in).
std::vector<Datagram> ask(uint16_t port, std::string_view payload, std::chrono::milliseconds wait,
                          size_t expected = SIZE_MAX) {
    int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::sendto(fd, payload.data(), payload.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    std::vector<Datagram> out;
    // The deadline is fixed once and each poll gets only what is left: with a wait of 300 ms, a
    // datagram arriving after 100 ms leaves about 200 ms for the next.
    const auto until = std::chrono::steady_clock::now() + wait;
    while (out.size() < expected) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        // Stops before a negative value reaches poll(), which would take it as "wait without
        // limit". The cast drops fractions, so less than 1 ms left also ends the loop.
        if (left.count() <= 0) break;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, int(left.count())) <= 0) break;
        char buf[4096];
        sockaddr_in from{};
        socklen_t from_len = sizeof from;
        // Each call takes one whole datagram; anything beyond 4096 bytes of it is cut off.
        ssize_t n = ::recvfrom(fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &from_len);
        char address[INET_ADDRSTRLEN] = "";
        ::inet_ntop(AF_INET, &from.sin_addr, address, sizeof address);
        // An empty datagram is valid and gives n == 0, so only a negative result is left out.
        if (n >= 0) out.push_back({std::string(buf, size_t(n)), address});
    }
    ::close(fd);
    return out;
}

TEST(DiscoveryResponder, AnswersRequestsWithTheScriptedDatagramsInOrder) {
    // "late" is listed before "second" but has the longer delay, 300 ms against 100 ms, so the
    // replies are expected in order of delay, not of listing.
    fake::DiscoveryResponder responder({{fake::discovery_record("Oficina \"Centro\"", 8080)},
                                        {"late", 300ms},
                                        {"second", 100ms, "127.0.0.2"}},
                                       "127.0.0.1", 0);
    ASSERT_TRUE(responder.listening()) << responder.error();

    // Expecting 3 lets ask() return once the third datagram is in, rather than after 60 s.
    auto replies = ask(responder.port(), fake::kDiscoveryRequest, 60s, 3);
    ASSERT_EQ(replies.size(), 3u);
    EXPECT_EQ(replies[0].payload,
              R"({"protocol_version":1,"backend_version":"1.0.0","server_name":"Oficina \"Centro\"","api_port":8080,)"
              R"("host":"ignored"})");
    EXPECT_EQ(replies[1], (Datagram{"second", "127.0.0.2"}));  // as if another backend answered
    EXPECT_EQ(replies[2], (Datagram{"late", "127.0.0.1"}));

    // With no expected count, ask() listens for the full 300 ms. The payload with its trailing
    // newline is received but not counted as a request, hence 1 seen and 2 received.
    EXPECT_TRUE(ask(responder.port(), "QUELVAR_DISCOVERY_V1\n", 300ms).empty());
    EXPECT_EQ(responder.requests_seen(), 1u);
    EXPECT_EQ(responder.received().size(), 2u);
}

}  // namespace
}  // namespace quelvar
