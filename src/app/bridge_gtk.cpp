#include <jsc/jsc.h>

#include <cmath>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/bridge_reply.hpp"
#include "app/router.hpp"
#include "app/transfers.hpp"
#include "app/webview_gtk.hpp"
#include "ui/answer_once.hpp"
#include "ui/bridge_call.hpp"
#include "ui/origin.hpp"
#include "ui/page_scripts.hpp"

namespace quelvar::app {
namespace {

using Token = Transfers::Token;

// A call's way back to the page, kept until it is answered. Held and let go
// on the main thread only: WebKit's reply object must never be touched from
// a worker.
class WayBack {
public:
    WayBack(WebKitScriptMessageReply* reply, JSCValue* message)
        : reply_(webkit_script_message_reply_ref(reply)),
          js_(JSC_CONTEXT(g_object_ref(jsc_value_get_context(message)))) {}
    WayBack(WayBack&& other) noexcept
        : reply_(std::exchange(other.reply_, nullptr)), js_(std::exchange(other.js_, nullptr)) {}
    WayBack& operator=(WayBack&&) = delete;
    ~WayBack() {
        if (reply_) webkit_script_message_reply_unref(reply_);
        if (js_) g_object_unref(js_);
    }

    JSCContext* js() const { return js_; }
    WebKitScriptMessageReply* reply() const { return reply_; }

private:
    WebKitScriptMessageReply* reply_;
    JSCContext* js_;
};

// A piece of a kept answer that the page asked for, given later.
struct PieceAsked {
    WayBack way;
    Token token;
};

struct Bridge {
    ui::InvokeKey key;
    WebKitWebView* const* view;
    Transfers transfers;  // main thread only
    std::deque<PieceAsked> pieces_asked;
    guint giving_pieces = 0;  // the idle source that gives them
};

// A page call that a worker answers. Created and destroyed on the main thread.
struct PendingReply {
    Bridge* bridge;
    WayBack way;
    std::uint64_t page;                   // that made the call
    std::shared_ptr<BridgeReply> answer;  // made on the thread that answered
};

JSCValue* text_value(JSCContext* js, std::string_view text) {
    GBytes* bytes = g_bytes_new_static(text.data(), text.size());
    JSCValue* value = jsc_value_new_string_from_bytes(js, bytes);
    g_bytes_unref(bytes);
    return value;
}

void set(JSCValue* object, const char* name, JSCValue* value) {
    jsc_value_object_set_property(object, name, value);
    g_object_unref(value);
}

// What answers the call: the whole answer's text, or its first piece and
// what the page needs to fetch the others, which are kept until it does (a
// page that has gone meanwhile fetches nothing, so nothing is kept for it).
JSCValue* answer_value(Bridge& bridge, JSCContext* js, std::uint64_t page, std::shared_ptr<BridgeReply> reply) {
    if (reply->whole()) return text_value(js, reply->piece(0));
    JSCValue* out = jsc_value_new_object(js, nullptr, nullptr);
    set(out, "ok", jsc_value_new_boolean(js, reply->ok()));
    set(out, "bytes", jsc_value_new_boolean(js, reply->bytes()));
    set(out, "parts", jsc_value_new_boolean(js, reply->parts()));
    set(out, "size", jsc_value_new_number(js, double(reply->size())));
    set(out, "count", jsc_value_new_number(js, double(reply->count())));
    set(out, "piece", text_value(js, reply->piece(0)));
    if (reply->count() > 1) set(out, "more", jsc_value_new_number(js, double(bridge.transfers.keep(std::move(reply), page))));
    return out;
}

void give(WebKitScriptMessageReply* reply, JSCValue* value) {
    webkit_script_message_reply_return_value(reply, value);
    g_object_unref(value);
}

void answer_now(Bridge& bridge, JSCValue* message, WebKitScriptMessageReply* reply, Answer answer) {
    give(reply, answer_value(bridge, jsc_value_get_context(message), bridge.transfers.page(),
                             std::make_shared<BridgeReply>(std::move(answer))));
}

gboolean deliver_on_main(gpointer data) {
    std::unique_ptr<PendingReply> pending(static_cast<PendingReply*>(data));
    give(pending->way.reply(),
         answer_value(*pending->bridge, pending->way.js(), pending->page, std::move(pending->answer)));
    return G_SOURCE_REMOVE;
}

// Answers arrive from the router on the main thread (synchronous commands)
// or from worker threads, which also cut them for the page; either way the
// reply is given on the main thread.
std::shared_ptr<ui::AnswerOnce<BridgeReply>> answer_for(Bridge& bridge, JSCValue* message,
                                                        WebKitScriptMessageReply* reply, std::string unanswered) {
    auto* pending = new PendingReply{&bridge, WayBack(reply, message), bridge.transfers.page(), nullptr};
    return std::make_shared<ui::AnswerOnce<BridgeReply>>(
        [pending](BridgeReply answer) {
            pending->answer = std::make_shared<BridgeReply>(std::move(answer));
            g_main_context_invoke(nullptr, deliver_on_main, pending);
        },
        BridgeReply({false, std::move(unanswered)}));
}

// A script string as UTF-8 with its length: a NUL inside a command name
// must not cut it short into another command's name.
std::string text_of(JSCValue* string) {
    GBytes* bytes = jsc_value_to_string_as_bytes(string);
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    std::string out(data ? data : "", size);
    g_bytes_unref(bytes);
    return out;
}

std::optional<std::string> string_member(JSCValue* message, const char* name) {
    if (!jsc_value_is_object(message)) return std::nullopt;
    JSCValue* member = jsc_value_object_get_property(message, name);
    std::optional<std::string> out;
    if (member && jsc_value_is_string(member)) out = text_of(member);
    if (member) g_object_unref(member);
    return out;
}

// A member that is a whole number from 1 up, as tokens and sizes are; 0
// for anything else.
std::uint64_t count_member(JSCValue* message, const char* name) {
    JSCValue* member = jsc_value_object_get_property(message, name);
    std::uint64_t out = 0;
    if (jsc_value_is_number(member)) {
        const double v = jsc_value_to_double(member);
        if (v >= 1 && v <= 9007199254740992.0 && v == std::floor(v)) out = std::uint64_t(v);
    }
    g_object_unref(member);
    return out;
}

// Adds the message's piece to its upload: a piece of the argument text, or
// the base64 text of a piece of the member named. The upload's token, or 0
// when the piece or the upload is not one.
Token add_piece(Transfers& transfers, Token upload, JSCValue* message, JSCValue* piece) {
    if (!jsc_value_is_string(piece)) return 0;
    std::string text = text_of(piece);
    const std::size_t whole = count_member(message, "size");
    const auto member = string_member(message, "member");
    if (!member) return transfers.add_text(upload, text, whole);
    return transfers.add_bytes(upload, *member, std::move(text), whole);
}

// Messages come only from the private script world, which exists in the top
// frame of the application's page alone; the address and the key are checked
// all the same.
std::optional<std::string> refusal(const Bridge& bridge, JSCValue* message) {
    const char* page = *bridge.view ? webkit_web_view_get_uri(*bridge.view) : nullptr;
    return ui::refuse_call(page ? page : "", string_member(message, "key"), bridge.key);
}

void on_call(Bridge& bridge, JSCValue* message, WebKitScriptMessageReply* reply) {
    const auto name = string_member(message, "cmd");
    auto answer = answer_for(bridge, message, reply, ui::unanswered_call_text(name.value_or("")));
    auto args = string_member(message, "args");
    std::optional<Transfers::Upload> call;
    if (name && args) {
        const Token upload = count_member(message, "upload");
        if (upload == 0) call = Transfers::Upload{std::move(*args), {}};
        else call = bridge.transfers.finish(upload, *args);
    }
    if (!call) {
        answer->answer(BridgeReply({false, std::string(ui::kIncompleteCallText)}));
        return;
    }
    Responder respond = [answer](Answer a) { answer->answer(BridgeReply(std::move(a))); };
    // `answer` stays held here, so a router that declines the call and drops
    // its responder cannot answer before the shell's own text.
    if (!dispatch_command(*name, std::move(call->text), std::move(call->bytes), std::move(respond))) {
        answer->answer(BridgeReply({false, "Command " + *name + " not found"}));
    }
}

// The pieces the page asks for ahead are given from an idle turn of the main
// loop beside the window's redraw, as many as fit in a few milliseconds:
// given all in a row as they come, they held the window's next frame for
// tens of milliseconds; below the redraw, a page that draws every frame left
// them waiting up to a hundred.
constexpr gint64 kPieceTurnMicroseconds = 4000;

gboolean give_pieces_asked(gpointer data) {
    auto& bridge = *static_cast<Bridge*>(data);
    const gint64 until = g_get_monotonic_time() + kPieceTurnMicroseconds;
    do {
        const PieceAsked asked = std::move(bridge.pieces_asked.front());
        bridge.pieces_asked.pop_front();
        const auto piece = bridge.transfers.next(asked.token);
        JSCContext* js = asked.way.js();
        give(asked.way.reply(), piece ? text_value(js, piece->reply->piece(piece->index)) : jsc_value_new_null(js));
    } while (!bridge.pieces_asked.empty() && g_get_monotonic_time() < until);
    if (!bridge.pieces_asked.empty()) return G_SOURCE_CONTINUE;
    bridge.giving_pieces = 0;
    return G_SOURCE_REMOVE;
}

void ask_piece(Bridge& bridge, JSCValue* message, WebKitScriptMessageReply* reply, Token token) {
    bridge.pieces_asked.push_back({WayBack(reply, message), token});
    if (bridge.giving_pieces == 0) {
        bridge.giving_pieces = g_idle_add_full(GDK_PRIORITY_REDRAW, give_pieces_asked, &bridge, nullptr);
    }
}

gboolean on_invoke(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer data) {
    auto& bridge = *static_cast<Bridge*>(data);
    JSCContext* js = jsc_value_get_context(message);
    if (auto why = refusal(bridge, message)) {
        answer_now(bridge, message, reply, {false, std::move(*why)});
        return TRUE;
    }
    if (jsc_value_object_has_property(message, "reset")) {
        bridge.transfers.clear();
        give(reply, jsc_value_new_null(js));
        return TRUE;
    }
    if (const Token token = count_member(message, "next")) {
        ask_piece(bridge, message, reply, token);
        return TRUE;
    }
    JSCValue* piece = jsc_value_object_get_property(message, "piece");
    if (!jsc_value_is_undefined(piece)) {
        const Token token = add_piece(bridge.transfers, count_member(message, "upload"), message, piece);
        if (token != 0) give(reply, jsc_value_new_number(js, double(token)));
        else answer_now(bridge, message, reply, {false, std::string(ui::kIncompleteCallText)});
    } else {
        on_call(bridge, message, reply);
    }
    g_object_unref(piece);
    return TRUE;
}

gboolean on_open(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer data) {
    auto& bridge = *static_cast<Bridge*>(data);
    if (auto why = refusal(bridge, message)) {
        answer_now(bridge, message, reply, {false, std::move(*why)});
        return TRUE;
    }
    const auto url = string_member(message, "url");
    if (url && ui::opener_accepts(*url)) open_with_system(*url);
    answer_now(bridge, message, reply, {true, "null"});
    return TRUE;
}

}  // namespace

WebKitUserContentManager* create_bridge(const ui::InvokeKey& key, WebKitWebView* const* view) {
    auto* bridge = new Bridge{key, view, {}, {}, 0};  // lives as long as the process
    WebKitUserContentManager* manager = webkit_user_content_manager_new();

    // Both halves in the top frame of the application's own page only.
    const std::string allowed = std::string(ui::kAppOrigin) + "/*";
    const char* const allow_list[] = {allowed.c_str(), nullptr};
    const std::string world(ui::kBridgeWorld);
    const std::string page_half = ui::page_bridge_script();
    const std::string private_half = ui::private_bridge_script(key.text());
    WebKitUserScript* scripts[] = {
        webkit_user_script_new_for_world(private_half.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                         WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world.c_str(), allow_list,
                                         nullptr),
        webkit_user_script_new(page_half.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr),
    };
    for (WebKitUserScript* script : scripts) {
        webkit_user_content_manager_add_script(manager, script);
        webkit_user_script_unref(script);
    }

    // The handlers exist in the private world only: neither the page's own
    // scripts nor any subframe, sandboxed or not, can post to them.
    const std::string invoke(ui::kInvokeHandler);
    const std::string opener(ui::kOpenerHandler);
    g_signal_connect(manager, ("script-message-with-reply-received::" + invoke).c_str(), G_CALLBACK(on_invoke), bridge);
    g_signal_connect(manager, ("script-message-with-reply-received::" + opener).c_str(), G_CALLBACK(on_open), bridge);
    webkit_user_content_manager_register_script_message_handler_with_reply(manager, invoke.c_str(), world.c_str());
    webkit_user_content_manager_register_script_message_handler_with_reply(manager, opener.c_str(), world.c_str());
    return manager;
}

}  // namespace quelvar::app
