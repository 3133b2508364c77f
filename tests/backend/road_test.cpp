// The two request roads, driven directly with a small record.
#include <gtest/gtest.h>

#include <future>

#include "backend/road.hpp"
#include "backend/session.hpp"
#include "fixtures/fake_backend.hpp"
#include "fixtures/in_time.hpp"

namespace quelvar::backend {
namespace {

using fake::Reply;
using namespace std::chrono_literals;

struct Item {
    std::uint64_t id{};
    std::string name;
    static constexpr std::string_view json_name = "Item";
    static auto json_fields() { return json::fields(json::field("id", &Item::id), json::field("name", &Item::name)); }
};

const InlineTexts kTexts{"Los artículos respondieron con HTTP {}", "La respuesta de artículos no es válida: {}", true};

class Road : public ::testing::Test {
protected:
    void SetUp() override { set_session_token(std::nullopt); }
    void TearDown() override {
        set_session_token(std::nullopt);
        http::set_deadline_scale_for_tests(1.0);
    }
    Call get(std::string path = "/api/items") { return {.url = url, .path = std::move(path), .limit = 5s}; }
    fake::FakeBackend backend;
    std::string url = backend.base_url();
};

TEST_F(Road, EndpointFromTheCheckedBase) {
    backend.on("GET", "/api/items", Reply::json(R"({"id":1,"name":"a"})"));
    std::string upper = "  HTTP://LOCALHOST:" + std::to_string(backend.port()) + "/  ";
    Call call{.url = upper, .path = "/api/items", .query = {{"q", "a b,c~d/é*-._"}, {"year", "0"}}};
    auto r = inline_request<Item>(call, kTexts);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(backend.last_request()->target, "/api/items?q=a+b%2Cc%7Ed%2F%C3%A9*-._&year=0");
    EXPECT_EQ(backend.last_request()->header("host"), "localhost:" + std::to_string(backend.port()));
}

TEST_F(Road, BearerHeaderFollowsTheSlot) {
    backend.on("GET", "/api/items", Reply::json(R"({"id":1,"name":"a"})"));
    ASSERT_TRUE(inline_request<Item>(get(), kTexts));
    EXPECT_FALSE(backend.last_request()->header("authorization"));
    set_session_token("");
    ASSERT_TRUE(inline_request<Item>(get(), kTexts));
    EXPECT_EQ(backend.last_request()->header("authorization"), "Bearer ");
    set_session_token("tok");
    Call anonymous = get();
    anonymous.bearer = false;
    ASSERT_TRUE(inline_request<Item>(anonymous, kTexts));
    EXPECT_FALSE(backend.last_request()->header("authorization"));
}

TEST_F(Road, InlineStatusAndDecodingTexts) {
    struct Case {
        Reply reply;
        std::optional<std::string> error;  // nullopt: success
    } cases[] = {
        {Reply::json(R"({"id":1,"name":"a","extra":true})", 299), std::nullopt},
        {Reply::json(R"([2,"b"])"), std::nullopt},
        {Reply::json(R"({"id":1,"name":"a"})", 300), "Los artículos respondieron con HTTP 300 Multiple Choices"},
        {Reply::json(R"({"error":"No existe"})", 404), "No existe"},
        {Reply::json(R"({"error":""})", 404), ""},
        {Reply::json(R"({"error":3})", 404), "Los artículos respondieron con HTTP 404 Not Found"},
        {Reply::text("No existe", 404), "Los artículos respondieron con HTTP 404 Not Found"},
        {Reply::json("{}", 599), "Los artículos respondieron con HTTP 599 <unknown status code>"},
        {Reply::json(R"({"id":1})"), "La respuesta de artículos no es válida: error decoding response body"},
        {Reply::json(R"({"id":-1,"name":"a"})"), "La respuesta de artículos no es válida: error decoding response body"},
        {Reply::json(R"({"id":1,"name":"a","id":1})"), "La respuesta de artículos no es válida: error decoding response body"},
        {Reply::json(R"({"id":1,"name":"a"} 1)"), "La respuesta de artículos no es válida: error decoding response body"},
        {Reply::json("{\"id\":1,\"name\":\"\xff\"}"), "La respuesta de artículos no es válida: error decoding response body"},
        {Reply::json(R"({"id":1,"name":"a"})").cut_after_bytes(5),
         "La respuesta de artículos no es válida: error decoding response body"},
    };
    for (const auto& c : cases) {
        backend.on("GET", "/api/items", c.reply);
        auto r = inline_request<Item>(get(), kTexts);
        if (c.error) {
            ASSERT_FALSE(r) << *c.error;
            EXPECT_EQ(r.error(), *c.error);
        } else {
            EXPECT_TRUE(r) << r.error();
        }
    }
}

TEST_F(Road, LabeledTextsCarryPositionAndExcerpt) {
    const std::string long_body = "[" + std::string(4998, ' ') + "]";
    struct Case {
        Reply reply;
        std::string error;
    } cases[] = {
        {Reply::json(R"({"id":1})"), "La respuesta de Los artículos no es válida: missing field `name` at line 1 column 8. "
                                     "Cuerpo recibido: {\"id\":1}"},
        {Reply::json("{\"id\":1,\n\"id\":2}"), "La respuesta de Los artículos no es válida: duplicate field `id` at line 2 "
                                               "column 4. Cuerpo recibido: {\"id\":1,\n\"id\":2}"},
        {Reply::json(long_body), "La respuesta de Los artículos no es válida: invalid length 0, expected struct Item with 2 "
                                 "elements at line 1 column 5000. Cuerpo recibido: [" + std::string(1199, ' ') + "\u2026"},
        {Reply::json("").cut_after_bytes(0), "La respuesta de Los artículos no es válida: EOF while parsing a value at line "
                                             "1 column 0. Cuerpo recibido: "},
        {Reply::json(R"({"id":1,"name":"a"})").cut_after_bytes(3),
         "No se pudo leer la respuesta de Los artículos: error decoding response body"},
        {Reply::text("  mantenimiento  ", 503), "Los artículos respondió con HTTP 503 Service Unavailable: mantenimiento"},
    };
    for (const auto& c : cases) {
        backend.on("GET", "/api/items", c.reply);
        auto r = labeled_request<Item>(get(), "Los artículos");
        ASSERT_FALSE(r) << c.error;
        EXPECT_EQ(r.error(), c.error);
    }
    // Invalid UTF-8 becomes U+FFFD on this road instead of failing.
    backend.on("GET", "/api/items", Reply::json("{\"id\":1,\"name\":\"a\xffz\"}"));
    auto r = labeled_request<Item>(get(), "Los artículos");
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->name, "a\uFFFDz");
}

TEST_F(Road, DownloadBytes) {
    backend.on("GET", "/api/plantilla", Reply::json("[0, 127,128,255]"));
    auto bytes = download_bytes(url, "/api/plantilla", "La plantilla");
    ASSERT_TRUE(bytes) << bytes.error();
    EXPECT_EQ(*bytes, (json::Bytes{0, 127, 128, 255}));
    backend.on("GET", "/api/plantilla", Reply::json("[]"));
    EXPECT_TRUE(download_bytes(url, "/api/plantilla", "La plantilla")->empty());
    backend.on("GET", "/api/plantilla", Reply::json("[1,2,256]"));
    auto bad = download_bytes(url, "/api/plantilla", "La plantilla");
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error(), "La respuesta de La plantilla no es válida: invalid value: integer `256`, expected u8 at line 1 "
                           "column 8. Cuerpo recibido: [1,2,256]");
}

// A file written with blanks, as JSON writers often put them, comes as its
// bytes; a fault is placed in the body as the reader places it, and the
// excerpt is the body's head, trimmed and cut.
TEST_F(Road, DownloadBytesWithBlanksAndTheirFaults) {
    const std::string label = "La plantilla";
    auto invalid = [&](std::string_view fault, std::string_view excerpt) {
        return "La respuesta de " + label + " no es válida: " + std::string(fault) + ". Cuerpo recibido: " +
               std::string(excerpt);
    };
    std::string long_fault = "[";
    for (int i = 0; i < 1000; ++i) long_fault += "1, ";
    long_fault += "\n256]";
    const struct {
        std::string body;
        std::optional<json::Bytes> bytes;
        std::string error;
    } cases[] = {
        {"[1, 2, 3]", json::Bytes{1, 2, 3}, ""},
        {"\n[\n  0,\n  255\n]\n", json::Bytes{0, 255}, ""},
        {"[1,\n 2,\n 256]", std::nullopt,
         invalid("invalid value: integer `256`, expected u8 at line 3 column 4", "[1,\n 2,\n 256]")},
        {"  [1, 2, 3]  x ", std::nullopt, invalid("trailing characters at line 1 column 14", "[1, 2, 3]  x")},
        {"[1, 2,", std::nullopt, invalid("EOF while parsing a value at line 1 column 6", "[1, 2,")},
        {" {\"content\": [1]}", std::nullopt,
         invalid("invalid type: map, expected a sequence at line 1 column 1", "{\"content\": [1]}")},
        {long_fault, std::nullopt,
         invalid("invalid value: integer `256`, expected u8 at line 2 column 3", long_fault.substr(0, 1200) + "\u2026")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body.substr(0, 40));
        backend.on("GET", "/api/plantilla", Reply::json(c.body));
        auto got = download_bytes(url, "/api/plantilla", label);
        if (c.bytes) {
            ASSERT_TRUE(got) << got.error();
            EXPECT_EQ(*got, *c.bytes);
        } else {
            ASSERT_FALSE(got);
            EXPECT_EQ(got.error(), c.error);
        }
    }
}

TEST_F(Road, PostJsonSendsSortedMembersAndTakesAnyValue) {
    set_session_token("t");
    backend.on("POST", "/api/x", Reply::json(R"( {"b":1,"a":[true,null,1.5]} )"));
    json::Value body = json::Value::object();
    body.set("zeta", json::Value::string("z"));
    body.set("alfa", json::Value::u64(1));
    auto r = post_json(url, "/api/x", body, "La prueba");
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(json::to_json(*r), R"({"a":[true,null,1.5],"b":1})");
    auto sent = *backend.last_request();
    EXPECT_EQ(sent.body, R"({"alfa":1,"zeta":"z"})");
    EXPECT_EQ(sent.header("authorization"), "Bearer t");
    EXPECT_EQ(sent.header("content-type"), "application/json");
    EXPECT_FALSE(sent.header("expect"));
}

// The 5 s limit lasts kInTime, and the four exchanges run side by side: the
// reply that must come too late comes long after it (the backend's stop ends
// its wait once the test is done), the stalled one sends its head at once.
TEST_F(Road, TransportFailures) {
    http::set_deadline_scale_for_tests(std::chrono::duration<double>(test::kInTime).count() / 5.0);
    const std::string timeout = "Tiempo de espera agotado. Verifica que el backend, el nombre y el puerto sean correctos.";
    backend.on("GET", "/api/lento", Reply::json(R"({"id":1,"name":"a"})").after(30s));
    backend.on("GET", "/api/items", Reply::json(R"({"id":1,"name":"a"})").stall_after_bytes(4));
    auto side = [](auto request) { return std::async(std::launch::async, request); };
    auto inline_late = side([&] { return inline_request<Item>(get("/api/lento"), kTexts); });
    auto labeled_late = side([&] { return labeled_request<Item>(get("/api/lento"), "Los artículos"); });
    auto inline_cut = side([&] { return inline_request<Item>(get(), kTexts); });
    auto labeled_cut = side([&] { return labeled_request<Item>(get(), "Los artículos"); });
    EXPECT_EQ(inline_late.get().error(), timeout);
    EXPECT_EQ(labeled_late.get().error(), timeout);
    // The deadline passes while the body is read: a body failure, not a time-out.
    EXPECT_EQ(inline_cut.get().error(), "La respuesta de artículos no es válida: error decoding response body");
    EXPECT_EQ(labeled_cut.get().error(),
              "No se pudo leer la respuesta de Los artículos: error decoding response body");
    fake::FakeBackend gone;
    const std::string gone_url = gone.base_url();
    Call call{.url = gone_url, .path = "/api/items", .limit = 5s};
    gone.stop();
    EXPECT_EQ(inline_request<Item>(call, kTexts).error(),
              "No se pudo conectar. Verifica que el backend esté iniciado y que el puerto sea accesible.");
    Call bad_url{.url = "http://h", .path = "/api/items"};
    EXPECT_EQ(inline_request<Item>(bad_url, kTexts).error(), "La URL debe incluir el puerto de la API");
}

}  // namespace
}  // namespace quelvar::backend
