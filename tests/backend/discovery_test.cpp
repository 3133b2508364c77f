// Discovery: the collection routine against responders on loopback; the real
// broadcast only inside a network namespace of the test's own (see tests.cmake).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "backend/discovery.hpp"
#include "fixtures/app_call.hpp"
#include "fixtures/discovery_responder.hpp"
#include "fixtures/in_time.hpp"

namespace quelvar::backend {
namespace {

using fake::discovery_record;
using fake::DiscoveryDatagram;
using ms = std::chrono::milliseconds;

std::string listed(const std::vector<DiscoveryServer>& servers) { return json::to_json(servers); }

// The replies meant to be listed go out at once or within 100 ms, seconds
// inside the window.
Result<std::vector<DiscoveryServer>> discover_from(const fake::DiscoveryResponder& r, ms window = test::kInTime) {
    return discover({"127.0.0.1", r.port(), window});
}

TEST(Discovery, ListsEachServerOnceWithTheSendersAddress) {
    fake::DiscoveryResponder responder(
        {
            {discovery_record("Oficina", 8080, 1, "1.0.0", "10.0.0.9")},
            {discovery_record("Oficina", 8080, 2, "9.9.9")},  // repeat from the same address: the first wins
            {discovery_record("Oficina", 8080), ms(0), "127.0.0.2"},  // same name and port elsewhere: listed
            {R"( {"protocol_version":1,"server_name":"Sucursal","api_port":9000} )"},
            {discovery_record("Tarde", 1), test::kInTime * 3 / 2},  // after the window
        },
        "127.0.0.1", 0);
    ASSERT_TRUE(responder.listening()) << responder.error();
    auto found = discover_from(responder);
    ASSERT_TRUE(found) << found.error();
    EXPECT_EQ(listed(*found),
              R"([{"protocol_version":1,"backend_version":"1.0.0","server_name":"Oficina","api_port":8080,"host":"127.0.0.1"},)"
              R"({"protocol_version":1,"backend_version":"1.0.0","server_name":"Oficina","api_port":8080,"host":"127.0.0.2"},)"
              R"({"protocol_version":1,"backend_version":null,"server_name":"Sucursal","api_port":9000,"host":"127.0.0.1"}])");
    EXPECT_EQ(responder.received().front(), "QUELVAR_DISCOVERY_V1");
}

// However many backends answer, the list keeps the first 256 of them.
TEST(Discovery, ListsAtMostTheFirst256Servers) {
    std::vector<DiscoveryDatagram> replies;
    // Spread over 100 ms, so that no burst overflows the socket's buffer.
    for (int i = 0; i < 300; ++i) {
        replies.emplace_back(discovery_record("Oficina " + std::to_string(i), 8080), ms(i / 3));
    }
    fake::DiscoveryResponder responder(std::move(replies), "127.0.0.1", 0);
    ASSERT_TRUE(responder.listening()) << responder.error();
    auto found = discover_from(responder);
    ASSERT_TRUE(found) << found.error();
    ASSERT_EQ(found->size(), 256u);
    EXPECT_EQ(found->front().server_name, "Oficina 0");
    EXPECT_EQ(found->back().server_name, "Oficina 255");
}

TEST(Discovery, DropsDatagramsThatAreNotARecord) {
    std::vector<DiscoveryDatagram> bad;
    for (const std::string& payload : std::vector<std::string>{
             R"({"protocol_version":1,"server_name":"A"})",
             R"({"protocol_version":1,"server_name":"A","api_port":70000})",
             R"({"protocol_version":1,"server_name":"A","api_port":1,"host":null})",
             R"({"protocol_version":1,"server_name":"A","api_port":1.0})",
             R"({"protocol_version":1,"server_name":"A","api_port":1,"api_port":2})",
             std::string(R"({"protocol_version":1,"server_name":"A","api_port":1})") + '\0',
             R"({"protocol_version":1,"server_name":"A","api_port":1}{"protocol_version":1,"server_name":"B","api_port":1})",
             "no es json", "", std::string(3000, ' ') + discovery_record("Grande", 1),
         }) {
        bad.push_back({payload});
    }
    bad.push_back({discovery_record("Bueno", 7)});
    fake::DiscoveryResponder responder(bad, "127.0.0.1", 0);
    auto found = discover_from(responder);
    ASSERT_TRUE(found);
    ASSERT_EQ(found->size(), 1u) << listed(*found);
    EXPECT_EQ((*found)[0].server_name, "Bueno");
}

TEST(Discovery, NobodyAnswersGivesAnEmptyList) {
    fake::DiscoveryResponder responder(std::vector<DiscoveryDatagram>{}, "127.0.0.1", 0);
    auto begun = std::chrono::steady_clock::now();
    auto found = discover_from(responder, ms(300));
    ASSERT_TRUE(found);
    EXPECT_TRUE(found->empty());
    EXPECT_GE(std::chrono::steady_clock::now() - begun, ms(300));
}

// Runs only inside a network namespace made for it, where the broadcast cannot
// leave the sandbox.
TEST(DiscoveryBroadcast, CommandFindsTheBackendOfTheNamespace) {
    if (!std::getenv("QUELVAR_IN_NETNS")) GTEST_SKIP() << "needs a private network namespace";
    fake::DiscoveryResponder responder(std::vector<DiscoveryDatagram>{{discovery_record("Oficina", 8080)}});
    ASSERT_TRUE(responder.listening()) << responder.error();
    auto answer = test::call("discover_servers", "");
    ASSERT_TRUE(answer.ok) << answer;
    EXPECT_NE(answer.text.find(R"("server_name":"Oficina","api_port":8080)"), std::string::npos) << answer;
}

bool in_netns(std::string_view scenario) {
    const char* value = std::getenv("QUELVAR_IN_NETNS");
    return value && value == scenario;
}

// A namespace without a default route: the limited broadcast answers "Network
// is unreachable", the interface's own broadcast address still reaches the backend.
TEST(DiscoveryWithoutGateway, FindsTheBackendThroughTheInterfaceBroadcast) {
    if (!in_netns("no-gateway")) GTEST_SKIP() << "needs the network namespace of tests.cmake";
    fake::DiscoveryResponder responder(std::vector<DiscoveryDatagram>{{discovery_record("Oficina", 8080)}});
    ASSERT_TRUE(responder.listening()) << responder.error();
    auto answer = test::call("discover_servers", "");
    ASSERT_TRUE(answer.ok) << answer;
    EXPECT_EQ(answer.text,
              R"([{"protocol_version":1,"backend_version":"1.0.0","server_name":"Oficina","api_port":8080,"host":"10.78.0.1"}])");
    EXPECT_EQ(responder.requests_seen(), 1u);
}

// Both ways reach the backend, which answers each request: listed once.
TEST(DiscoveryBothBroadcasts, ListsABackendReachedTwiceOnce) {
    if (!in_netns("both-broadcasts")) GTEST_SKIP() << "needs the network namespace of tests.cmake";
    fake::DiscoveryResponder responder(std::vector<DiscoveryDatagram>{{discovery_record("Oficina", 8080)}});
    ASSERT_TRUE(responder.listening()) << responder.error();
    auto found = discover_servers();
    ASSERT_TRUE(found) << found.error();
    EXPECT_EQ(responder.requests_seen(), 2u);
    EXPECT_EQ(listed(*found),
              R"([{"protocol_version":1,"backend_version":"1.0.0","server_name":"Oficina","api_port":8080,"host":"10.78.0.1"}])");
}

}  // namespace
}  // namespace quelvar::backend
