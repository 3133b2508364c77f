#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <atomic>
#include <cstdlib>
#include <future>
#include <iterator>
#include <memory>
#include <thread>
#include <vector>

#include "backend/http/byte_array_body.hpp"
#include "backend/http/http.hpp"
#include "backend/json/json.hpp"
#include "fixtures/fake_backend.hpp"
#include "fixtures/in_time.hpp"
#include "backend/http/root_store.hpp"
#include "fixtures/tls_server.hpp"

namespace quelvar::http {
namespace {

using namespace std::chrono_literals;
using fake::Reply;

class HttpClient : public ::testing::Test {
protected:
    Request get(std::string path, std::optional<std::chrono::milliseconds> timeout = 5s) {
        Request r;
        r.url = backend.url(path);
        r.timeout = timeout;
        return r;
    }
    fake::FakeBackend backend;
};

// A port on 127.0.0.1 with nothing listening.
uint16_t closed_port() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

TEST_F(HttpClient, SendsMethodTargetHeadersAndBodyAsGiven) {
    backend.on("POST", "/api/clientes", Reply::json(R"({"id":7})", 201));
    Request r = get("/api/clientes?year=2024&month=3");
    r.method = Method::Post;
    r.headers = {{"Authorization", "Bearer abc"}, {"Content-Type", "application/json"}};
    r.body = R"({"name":"Ana Pérez"})";

    auto response = send(r);
    ASSERT_TRUE(response.ok()) << response.error().description;
    EXPECT_EQ(response->status, 201);
    EXPECT_EQ(response->body, R"({"id":7})");
    EXPECT_FALSE(response->body_error);

    auto seen = backend.last_request();
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->method, "POST");
    EXPECT_EQ(seen->target, "/api/clientes?year=2024&month=3");
    EXPECT_EQ(seen->header("authorization"), "Bearer abc");
    EXPECT_EQ(seen->header("content-type"), "application/json");
    EXPECT_EQ(seen->header("accept"), "*/*");
    EXPECT_EQ(seen->header("content-length"), std::to_string(r.body->size()));
    EXPECT_FALSE(seen->header("expect"));
    EXPECT_EQ(seen->body, *r.body);
}

TEST_F(HttpClient, EachMethodGoesOutWithItsOwnName) {
    for (const char* m : {"GET", "PUT", "DELETE"}) backend.on(m, "/api/x", Reply::empty(204));
    const std::pair<Method, const char*> cases[] = {{Method::Get, "GET"}, {Method::Put, "PUT"}, {Method::Delete, "DELETE"}};
    for (const auto& [method, name] : cases) {
        Request r = get("/api/x");
        r.method = method;
        auto response = send(r);
        ASSERT_TRUE(response.ok()) << name;
        EXPECT_EQ(response->status, 204);
        auto seen = backend.last_request();
        EXPECT_EQ(seen->method, name);
        EXPECT_EQ(seen->body, "");
        // Without a body there is no Content-Type, not even curl's form default.
        EXPECT_FALSE(seen->header("content-type")) << name;
    }
    // A PUT without a body still says how long it is.
    EXPECT_EQ(backend.requests()[1].header("content-length"), "0");
}

TEST_F(HttpClient, AnEmptyHeaderValueIsSentEmpty) {
    backend.on("GET", "/api/x", Reply::json("{}"));
    Request r = get("/api/x");
    r.headers = {{"Authorization", "Bearer "}, {"X-Empty", ""}};
    ASSERT_TRUE(send(r).ok());
    auto seen = backend.last_request();
    EXPECT_EQ(seen->header("authorization"), "Bearer ");
    EXPECT_EQ(seen->header("x-empty"), "");
}

TEST_F(HttpClient, AnyFinalStatusIsAResponseWithItsBody) {
    backend.on("GET", "/s", {Reply::json(R"({"error":"No existe"})", 404), Reply::text("límite", 299),
                             Reply::empty(300), Reply::text("x", 599)});
    const std::pair<int, std::string> expected[] = {
        {404, R"({"error":"No existe"})"}, {299, "límite"}, {300, ""}, {599, "x"}};
    for (const auto& [status, body] : expected) {
        auto response = send(get("/s"));
        ASSERT_TRUE(response.ok());
        EXPECT_EQ(response->status, status);
        EXPECT_EQ(response->body, body);
    }
}

// The reply comes long after the deadline (the backend's stop ends its wait
// once the test is done), and the wait ends no sooner than the deadline.
TEST_F(HttpClient, DeadlineBeforeTheHeadIsATimeOut) {
    backend.on("GET", "/api/lento", Reply::json("{}").after(30s));
    const auto start = std::chrono::steady_clock::now();
    auto response = send(get("/api/lento", 300ms));
    const auto elapsed = std::chrono::steady_clock::now() - start;

    ASSERT_FALSE(response.ok());
    EXPECT_EQ(response.error().kind, ErrorKind::Timeout);
    EXPECT_EQ(response.error().description, "error sending request for url (" + backend.url("/api/lento") + ")");
    EXPECT_EQ(describe_request_error(response.error()),
              "Tiempo de espera agotado. Verifica que el backend, el nombre y el puerto sean correctos.");
    EXPECT_GE(elapsed, 300ms);
}

// The head goes out at once, well inside the deadline on any machine; the
// body then stalls until the deadline ends it.
TEST_F(HttpClient, DeadlineWhileReadingTheBodySpoilsOnlyTheBody) {
    backend.on("GET", "/api/datos", Reply::json(R"({"items":[1,2,3]})").stall_after_bytes(5));
    const auto start = std::chrono::steady_clock::now();
    auto response = send(get("/api/datos", test::kInTime));
    EXPECT_GE(std::chrono::steady_clock::now() - start, test::kInTime);
    ASSERT_TRUE(response.ok()) << response.error().description;
    EXPECT_EQ(response->status, 200);
    EXPECT_EQ(response->body, R"({"ite)");
    ASSERT_TRUE(response->body_error);
    EXPECT_EQ(response->body_error->kind, ErrorKind::Body);
    EXPECT_EQ(response->body_error->description, "error decoding response body");
}

TEST_F(HttpClient, ABodyBrokenOffIsABodyError) {
    backend.on("GET", "/api/datos", Reply::json(R"({"items":[1,2,3]})", 500).cut_after_bytes(3));
    auto response = send(get("/api/datos"));
    ASSERT_TRUE(response.ok()) << response.error().description;
    EXPECT_EQ(response->status, 500);
    ASSERT_TRUE(response->body_error);
    EXPECT_EQ(response->body_error->description, "error decoding response body");
}

// A body nobody reads is left alone: the exchange ends with the head, so a
// body that stalls never holds up the answer. Which bodies count is decided
// by the final status.
TEST_F(HttpClient, OnlyTheBodiesAskedForAreRead) {
    struct Case {
        int status;
        BodyUse read;
        bool body_read;
    } cases[] = {
        {200, {.success = false, .failure = true}, false},
        {299, {.success = false, .failure = true}, false},
        {503, {.success = true, .failure = false}, false},
        {404, {.success = true, .failure = false}, false},
        {200, {.success = true, .failure = false}, true},
        {503, {.success = false, .failure = true}, true},
    };
    // Side by side, each on a path of its own: a read body stalls until the
    // deadline, which leaves its head all the room it needs; an unread one is
    // never waited for.
    std::vector<std::future<Result<Response, Error>>> answers;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::string path = "/api/x/" + std::to_string(i);
        backend.on("DELETE", path, Reply::json(R"({"error":"no"})", cases[i].status).stall_after_bytes(2));
        Request r = get(path, cases[i].body_read ? test::kInTime : std::chrono::milliseconds(3600s));
        r.method = Method::Delete;
        r.read = cases[i].read;
        answers.push_back(std::async(std::launch::async, [r] { return send(r); }));
    }
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.status);
        auto response = answers[i].get();
        ASSERT_TRUE(response.ok()) << response.error().description;
        EXPECT_EQ(response->status, c.status);
        if (c.body_read) {
            EXPECT_EQ(response->body, R"({")");
            ASSERT_TRUE(response->body_error);
        } else {
            EXPECT_EQ(response->body, "");
            EXPECT_FALSE(response->body_error);
        }
    }
    // A redirection's own status decides nothing: the final reply's does.
    backend.on("GET", "/api/r", Reply::redirect(backend.url("/api/x"), 302));
    backend.on("GET", "/api/x", Reply::json("{}", 500).stall_after_bytes(1));
    Request r = get("/api/r", 3600s);
    r.read = {.success = true, .failure = false};
    auto response = send(r);
    ASSERT_TRUE(response.ok()) << response.error().description;
    EXPECT_EQ(response->status, 500);
}

// A read body is read up to the request's limit and no further: a body of
// exactly the limit comes whole, one byte more stops the exchange, at the
// head when the body announces its length, at the limit when it does not.
// Failed statuses' bodies and bodies taken by a sink alike.
TEST_F(HttpClient, BodiesPastTheLimitStopBeingRead) {
    struct Pieces : BodySink {
        std::string got;
        void take(std::string_view piece) override { got += piece; }
    };
    for (int status : {200, 500}) {
        for (bool announced : {true, false}) {
            for (bool to_sink : {false, true}) {
                for (std::size_t size : {2000, 2001}) {
                    SCOPED_TRACE(std::to_string(status) + (announced ? " announced " : " until closed ") +
                                 (to_sink ? "sink " : "") + std::to_string(size));
                    const std::string body(size, 'x');
                    backend.on("GET", "/api/x",
                               announced ? Reply::json(body, status) : Reply::json("", status).endless("x", size));
                    Pieces pieces;
                    Request r = get("/api/x");
                    r.body_limit = 2000;
                    if (to_sink) r.body_sink = &pieces;
                    auto response = send(r);
                    ASSERT_TRUE(response.ok()) << response.error().description;
                    EXPECT_EQ(response->status, status);
                    const std::string& got = to_sink && status == 200 ? pieces.got : response->body;
                    if (size == 2000) {
                        EXPECT_FALSE(response->body_error);
                        EXPECT_EQ(got, body);
                    } else if (status != 200) {
                        // A refusal keeps its head and answers from it.
                        EXPECT_FALSE(response->body_error);
                        EXPECT_TRUE(response->cut);
                        EXPECT_EQ(response->body, body.substr(0, 2000));
                    } else {
                        ASSERT_TRUE(response->body_error);
                        EXPECT_EQ(response->body_error->kind, ErrorKind::TooLarge);
                        EXPECT_EQ(response->body_error->description, "el cuerpo recibido supera el límite de 2 kB");
                        EXPECT_EQ(response->body, "");
                        EXPECT_LE(got.size(), 2000u);
                    }
                }
            }
        }
    }
    // A body that never ends is left once past the limit.
    backend.on("GET", "/api/x", Reply::json("[").endless("1,", 400'000'000));
    Request r = get("/api/x");
    r.body_limit = 1'000'000;
    auto response = send(r);
    ASSERT_TRUE(response.ok()) << response.error().description;
    ASSERT_TRUE(response->body_error);
    EXPECT_EQ(response->body_error->description, "el cuerpo recibido supera el límite de 1 MB");
    EXPECT_LT(backend.endless_bytes_sent(), 1'000'000u + 48'000'000u);
}

// The reply comes 600 ms after the request: long past the short limit, and
// seconds inside the long one.
TEST_F(HttpClient, DeadlineScaleStretchesEveryDeadlineButAddsNone) {
    backend.on("GET", "/api/lento", Reply::json("{}").after(600ms));
    set_deadline_scale_for_tests(0.001);
    auto long_limit = send(get("/api/lento", 3600s));  // lasts 3.6 s
    auto short_limit = send(get("/api/lento", 300s));  // lasts 300 ms
    auto unlimited = send(get("/api/lento", std::nullopt));
    set_deadline_scale_for_tests(1.0);

    ASSERT_TRUE(long_limit.ok()) << long_limit.error().description;
    EXPECT_EQ(long_limit->status, 200);
    ASSERT_FALSE(short_limit.ok());
    EXPECT_EQ(short_limit.error().kind, ErrorKind::Timeout);
    ASSERT_TRUE(unlimited.ok());
    EXPECT_EQ(unlimited->status, 200);
}

// A streamed body goes out exactly as its text would, Content-Length
// included, and again from its start when a redirection asks for it.
TEST_F(HttpClient, StreamedBodiesAreSentWholeAndAgainAfterARedirection) {
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < 70000; ++i) bytes.push_back(std::uint8_t(i * 7));
    struct Case {
        std::string key;
        std::vector<std::uint8_t> bytes;
    } cases[] = {{"content", bytes}, {"content", {}}, {"content", {0}}, {"c\"o", {255, 9, 10, 99, 100}}};
    backend.on("POST", "/api/a", Reply::redirect(backend.url("/api/b"), 307));
    backend.on("POST", "/api/b", Reply::json(R"({"ok":true})"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes.size());
        std::string text = "{" + json::to_json(c.key) + ":[";
        for (std::size_t i = 0; i < c.bytes.size(); ++i) text += (i ? "," : "") + std::to_string(c.bytes[i]);
        text += "]}";
        ByteArrayBody body(c.key, c.bytes);
        EXPECT_EQ(body.size(), text.size());
        backend.clear_requests();
        Request r = get("/api/a");
        r.method = Method::Post;
        r.body_source = &body;
        auto response = send(r);
        ASSERT_TRUE(response.ok()) << response.error().description;
        EXPECT_EQ(response->status, 200);
        auto seen = backend.requests();
        ASSERT_EQ(seen.size(), 2u);
        for (const auto& request : seen) {
            EXPECT_EQ(request.body, text);
            EXPECT_EQ(request.header("content-length"), std::to_string(text.size()));
            EXPECT_FALSE(request.header("transfer-encoding"));
        }
    }
}

TEST(HttpClientConnect, NothingListeningIsAConnectionFailure) {
    Request r;
    r.url = "http://127.0.0.1:" + std::to_string(closed_port()) + "/api/health";
    r.timeout = 5s;
    auto response = send(r);
    ASSERT_FALSE(response.ok());
    EXPECT_EQ(response.error().kind, ErrorKind::Connect);
    EXPECT_EQ(response.error().description, "error sending request for url (" + r.url + ")");
    EXPECT_EQ(describe_request_error(response.error()),
              "No se pudo conectar. Verifica que el backend esté iniciado y que el puerto sea accesible.");
}

TEST(HttpClientConnect, AServerNoBuiltInRootVouchesForIsRefused) {
    fake::SelfSignedTlsServer server;
    ASSERT_TRUE(server.listening());
    Request r;
    r.url = server.base_url() + "/api/health";
    r.timeout = 5s;
    auto response = send(r);
    ASSERT_FALSE(response.ok());
    EXPECT_EQ(response.error().kind, ErrorKind::Connect);
    EXPECT_EQ(server.handshakes(), 0u);
    EXPECT_GE(server.connections(), 1u);
}

TEST(HttpClientConnect, ARootThatVouchesForTheServerLetsTheRequestThrough) {
    fake::SelfSignedTlsServer server;
    ASSERT_TRUE(server.listening());
    ASSERT_FALSE(server.certificate_pem().empty());
    set_extra_root_for_tests(server.certificate_pem());
    Request r;
    r.url = server.base_url() + "/api/health";
    r.timeout = 5s;
    auto response = send(r);
    set_extra_root_for_tests("");
    ASSERT_TRUE(response.ok()) << response.error().description;
    EXPECT_EQ(response->status, 200);
    EXPECT_EQ(response->body, "ok");
    EXPECT_EQ(server.handshakes(), 1u);
}

TEST_F(HttpClient, UnbuildableRequestsSendNothing) {
    backend.on("GET", "/api/x", Reply::json("{}"));
    Request bad_value = get("/api/x");
    bad_value.headers = {{"Authorization", "Bearer a\r\nX-Injected: 1"}};
    Request bad_name = get("/api/x");
    bad_name.headers = {{"Bad Name", "v"}};
    Request bad_url = get("/api/x");
    bad_url.url = "http://";

    for (const Request* r : {&bad_value, &bad_name, &bad_url}) {
        auto response = send(*r);
        ASSERT_FALSE(response.ok());
        EXPECT_EQ(response.error().kind, ErrorKind::Builder);
        EXPECT_EQ(response.error().description, "builder error");
    }
    EXPECT_EQ(backend.request_count(), 0u);

    // A tab is a legal header character.
    Request tab = get("/api/x");
    tab.headers = {{"X-Tab", "a\tb"}};
    EXPECT_TRUE(send(tab).ok());
}

TEST_F(HttpClient, FollowsTenRedirectionsButNotEleven) {
    for (int i = 0; i < 11; ++i)
        backend.on("GET", "/r" + std::to_string(i), Reply::redirect("/r" + std::to_string(i + 1), i % 2 ? 301 : 307));
    backend.on("GET", "/r11", Reply::json(R"({"fin":true})"));

    auto ten = send(get("/r1"));
    ASSERT_TRUE(ten.ok()) << ten.error().description;
    EXPECT_EQ(ten->status, 200);
    EXPECT_EQ(ten->body, R"({"fin":true})");

    backend.clear_requests();
    auto eleven = send(get("/r0"));
    ASSERT_FALSE(eleven.ok());
    EXPECT_EQ(eleven.error().kind, ErrorKind::Redirect);
    EXPECT_EQ(eleven.error().description, "error following redirect for url (" + backend.url("/r10") + ")");
    EXPECT_EQ(describe_request_error(eleven.error()),
              "Error de comunicación con el backend: error following redirect for url (" + backend.url("/r10") + ")");
    EXPECT_EQ(backend.request_count(), 11u);
}

// Nobody reads a redirection's body: each leg ends with its head, so a body
// that stalls never holds up the next leg or the answer.
TEST_F(HttpClient, ARedirectionsBodyIsNeverWaitedFor) {
    backend.on("GET", "/api/x", Reply::json(R"({"error":"down"})", 503));
    for (int status : {300, 301, 302, 303, 307, 308}) {
        SCOPED_TRACE(status);
        // Kept alive, as a real backend would, and stalled after two bytes.
        backend.on("GET", "/api/r", Reply::redirect("/api/x", status)
                                        .header("Connection", "keep-alive")
                                        .header("Content-Length", "100")
                                        .stall_after_bytes(2));
        // The stalled body never ends while the test runs: had the client
        // waited for it, only the deadline would have ended the exchange, as
        // an error.
        Request r = get("/api/r", 30s);
        r.read = {.success = true, .failure = true};
        auto response = send(r);
        ASSERT_TRUE(response.ok()) << response.error().description;
        EXPECT_EQ(response->status, 503);
        EXPECT_EQ(response->body, R"({"error":"down"})");
    }
}

// A 3xx that is not followed (no Location, or a status never followed) is
// the final reply, with its body as asked.
TEST_F(HttpClient, ARedirectionNotFollowedIsFinal) {
    backend.on("GET", "/api/x", Reply::json("{}"));
    struct Case {
        int status;
        bool location;
    } cases[] = {{305, true}, {306, true}, {302, false}, {399, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        Reply reply = Reply::text("moved", c.status);
        if (c.location) reply.header("Location", "/api/x");
        backend.on("GET", "/api/r", reply);
        backend.clear_requests();
        auto response = send(get("/api/r"));
        ASSERT_TRUE(response.ok()) << response.error().description;
        EXPECT_EQ(response->status, c.status);
        EXPECT_EQ(response->body, "moved");
        EXPECT_EQ(backend.request_count(), 1u);
    }
}

// 303 asks for a GET without a body, as 301 and 302 do of a POST; every other
// followed reply has the request repeated as it was.
TEST_F(HttpClient, RedirectionsKeepOrChangeTheMethod) {
    struct Case {
        Method method;
        int status;
        const char* method_then;
        bool body_then;
    } cases[] = {
        {Method::Post, 301, "GET", false}, {Method::Post, 302, "GET", false}, {Method::Post, 303, "GET", false},
        {Method::Put, 303, "GET", false},  {Method::Delete, 303, "GET", false}, {Method::Put, 302, "PUT", true},
        {Method::Put, 301, "PUT", true},   {Method::Delete, 302, "DELETE", false}, {Method::Post, 307, "POST", true},
        {Method::Put, 308, "PUT", true},   {Method::Post, 300, "POST", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.status) + " " + c.method_then);
        for (const char* m : {"GET", "POST", "PUT", "DELETE"}) {
            backend.on(m, "/api/a", Reply::redirect("/api/b", c.status));
            backend.on(m, "/api/b", Reply::json("{}"));
        }
        backend.clear_requests();
        Request r = get("/api/a");
        r.method = c.method;
        r.headers = {{"Content-Type", "application/json"}};
        if (c.method != Method::Delete) r.body = R"({"a":1})";
        auto response = send(r);
        ASSERT_TRUE(response.ok()) << response.error().description;
        EXPECT_EQ(response->status, 200);
        auto seen = backend.requests();
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[1].method, c.method_then);
        EXPECT_EQ(seen[1].body, c.body_then ? R"({"a":1})" : "");
        EXPECT_EQ(seen[1].header("content-type").has_value(), c.body_then);
    }
}

// The deadline covers every leg: time spent on the first counts against the
// next. Each leg alone fits in the deadline, the first with seconds to spare;
// both together do not. With room for both, the same exchange is answered.
TEST_F(HttpClient, OneDeadlineForEveryLeg) {
    constexpr auto kFirst = 500ms;
    constexpr auto kLimit = kFirst + test::kInTime;
    constexpr auto kSecond = kLimit - 300ms;
    backend.on("GET", "/api/r", Reply::redirect("/api/x").after(kFirst));
    backend.on("GET", "/api/x", Reply::json("{}").after(kSecond));
    auto roomy = std::async(std::launch::async, [&] { return send(get("/api/r", kFirst + kSecond + test::kInTime)); });
    auto response = send(get("/api/r", kLimit));
    ASSERT_FALSE(response.ok());
    EXPECT_EQ(response.error().kind, ErrorKind::Timeout);
    EXPECT_EQ(response.error().description, "error sending request for url (" + backend.url("/api/x") + ")");
    EXPECT_TRUE(roomy.get().ok());
}

TEST_F(HttpClient, ARedirectionToAnotherSchemeIsNotFollowed) {
    backend.on("GET", "/api/r", Reply::redirect("ftp://127.0.0.1/x"));
    auto response = send(get("/api/r"));
    ASSERT_FALSE(response.ok());
    EXPECT_EQ(response.error().kind, ErrorKind::Redirect);
    EXPECT_EQ(response.error().description, "error following redirect for url (" + backend.url("/api/r") + ")");
}

TEST_F(HttpClient, AuthorizationStaysWithItsHostAcrossRedirections) {
    const std::string other_host = "http://localhost:" + std::to_string(backend.port());
    fake::FakeBackend other_port;
    other_port.on("GET", "/destino", Reply::json("{}"));
    backend.on("GET", "/same", Reply::redirect("/destino"));
    backend.on("GET", "/cross", Reply::redirect(other_host + "/destino"));
    backend.on("GET", "/port", Reply::redirect(other_port.url("/destino")));
    backend.on("GET", "/away", Reply::redirect(other_host + "/back"));
    backend.on("GET", "/back", Reply::redirect(backend.url("/destino")));
    backend.on("GET", "/destino", Reply::json("{}"));

    for (const char* path : {"/same", "/cross", "/port", "/away"}) {
        Request r = get(path);
        r.headers = {{"Authorization", "Bearer secreto"}};
        auto response = send(r);
        ASSERT_TRUE(response.ok()) << response.error().description;
        EXPECT_EQ(response->status, 200);
    }
    auto seen = backend.requests();
    ASSERT_EQ(seen.size(), 8u);
    EXPECT_EQ(seen[1].target, "/destino");
    EXPECT_EQ(seen[1].header("authorization"), "Bearer secreto");
    EXPECT_EQ(seen[3].target, "/destino");
    EXPECT_EQ(seen[3].header("host"), "localhost:" + std::to_string(backend.port()));
    EXPECT_FALSE(seen[3].header("authorization"));
    ASSERT_EQ(other_port.request_count(), 1u);
    EXPECT_FALSE(other_port.last_request()->header("authorization"));
    // Back on the first request's origin, the header goes again.
    EXPECT_EQ(seen[6].target, "/back");
    EXPECT_FALSE(seen[6].header("authorization"));
    EXPECT_EQ(seen[7].target, "/destino");
    EXPECT_EQ(seen[7].header("authorization"), "Bearer secreto");
}

// Sets (or, with nullptr, removes) an environment variable for one scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST_F(HttpClient, GoesThroughTheProxyOfTheEnvironment) {
    const std::string target = "http://quelvar-backend.invalid:8080/api/health";
    backend.on("GET", target, Reply::json(R"({"via":"proxy"})"));
    ScopedEnv proxy("http_proxy", backend.base_url().c_str());
    ScopedEnv no_proxy("no_proxy", nullptr);
    ScopedEnv no_proxy_upper("NO_PROXY", nullptr);

    Request r;
    r.url = target;
    r.timeout = 5s;
    auto response = send(r);
    ASSERT_TRUE(response.ok()) << response.error().description;
    EXPECT_EQ(response->body, R"({"via":"proxy"})");
    EXPECT_EQ(backend.last_request()->target, target);
}

// Each proxy variable counts in either spelling, the lower-case one first
// when both are set and an empty one as unset; a scheme's own variable comes
// before all_proxy, and no_proxy's hosts go direct. A loopback proxy tells
// whether a request went through it.
TEST_F(HttpClient, ProxyVariablesCountInEitherSpelling) {
    const char* names[] = {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY",
                           "all_proxy",  "ALL_PROXY",  "no_proxy",    "NO_PROXY"};
    std::vector<std::unique_ptr<ScopedEnv>> cleared;
    for (const char* name : names) cleared.push_back(std::make_unique<ScopedEnv>(name, nullptr));

    fake::FakeBackend proxy, other;
    const std::string target = backend.url("/api/x");
    backend.on("GET", "/api/x", Reply::json("direct"));
    proxy.on("GET", target, Reply::json("proxy"));
    other.on("GET", target, Reply::json("other"));
    const std::string p = proxy.base_url(), o = other.base_url();

    struct Case {
        std::vector<std::pair<const char*, std::string>> set;
        std::string via;
    };
    const Case cases[] = {
        {{}, "direct"},
        {{{"HTTP_PROXY", p}}, "proxy"},
        {{{"http_proxy", p}}, "proxy"},
        {{{"http_proxy", p}, {"HTTP_PROXY", o}}, "proxy"},
        {{{"http_proxy", ""}, {"HTTP_PROXY", p}}, "proxy"},
        {{{"ALL_PROXY", p}}, "proxy"},
        {{{"all_proxy", p}, {"ALL_PROXY", o}}, "proxy"},
        {{{"all_proxy", o}, {"HTTP_PROXY", p}}, "proxy"},
        {{{"HTTPS_PROXY", p}, {"https_proxy", p}}, "direct"},
        {{{"HTTP_PROXY", p}, {"NO_PROXY", "127.0.0.1"}}, "direct"},
        {{{"HTTP_PROXY", p}, {"no_proxy", "localhost,127.0.0.1"}}, "direct"},
        {{{"HTTP_PROXY", p}, {"no_proxy", "otro.example"}, {"NO_PROXY", "127.0.0.1"}}, "proxy"},
    };
    for (const Case& c : cases) {
        std::string trace;
        std::vector<std::unique_ptr<ScopedEnv>> set;
        for (const auto& [name, value] : c.set) {
            set.push_back(std::make_unique<ScopedEnv>(name, value.c_str()));
            trace += std::string(name) + "=" + value + " ";
        }
        SCOPED_TRACE(trace);
        auto response = send(get("/api/x"));
        ASSERT_TRUE(response.ok()) << response.error().description;
        EXPECT_EQ(response->body, c.via);
    }

    // An https address asks the proxy for a tunnel to the backend's host and port.
    ScopedEnv https("HTTPS_PROXY", p.c_str());
    Request r;
    r.url = "https://127.0.0.1:" + std::to_string(backend.port()) + "/api/x";
    r.timeout = 5s;
    EXPECT_FALSE(send(r).ok());
    ASSERT_TRUE(proxy.last_request());
    EXPECT_EQ(proxy.last_request()->method, "CONNECT");
    EXPECT_EQ(proxy.last_request()->target, "127.0.0.1:" + std::to_string(backend.port()));
}

TEST_F(HttpClient, ManyThreadsSendAtOnce) {
    backend.on("GET", "/api/x", Reply::json(R"({"ok":true})").after(50ms));
    std::vector<std::thread> threads;
    std::atomic<int> ok{0};
    for (int i = 0; i < 24; ++i) {
        threads.emplace_back([&] {
            auto response = send(get("/api/x"));
            if (response.ok() && response->status == 200 && response->body == R"({"ok":true})") ++ok;
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(ok.load(), 24);
}

}  // namespace
}  // namespace quelvar::http
