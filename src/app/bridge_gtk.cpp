#include <jsc/jsc.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/router.hpp"
#include "app/webview_gtk.hpp"
#include "ui/answer_once.hpp"
#include "ui/bridge_call.hpp"
#include "ui/origin.hpp"
#include "ui/page_scripts.hpp"

namespace quelvar::app {
namespace {

struct Bridge {
    ui::InvokeKey key;
    WebKitWebView* const* view;
};

// One page call's way back. Created and destroyed on the main thread only:
// WebKit's reply object must never be touched from a worker.
struct PendingReply {
    WebKitScriptMessageReply* reply;
    JSCContext* js;
    bool ok = false;
    std::string text;
};

gboolean deliver_on_main(gpointer data) {
    std::unique_ptr<PendingReply> pending(static_cast<PendingReply*>(data));
    const std::string encoded = ui::encode_bridge_reply(pending->ok, pending->text);
    GBytes* bytes = g_bytes_new(encoded.data(), encoded.size());
    JSCValue* value = jsc_value_new_string_from_bytes(pending->js, bytes);
    webkit_script_message_reply_return_value(pending->reply, value);
    g_object_unref(value);
    g_bytes_unref(bytes);
    webkit_script_message_reply_unref(pending->reply);
    g_object_unref(pending->js);
    return G_SOURCE_REMOVE;
}

// Answers arrive from the router on the main thread (synchronous commands)
// or from worker threads; either way the reply is given on the main thread.
std::shared_ptr<ui::AnswerOnce> answer_for(JSCValue* message, WebKitScriptMessageReply* reply, std::string unanswered) {
    auto* pending = new PendingReply{webkit_script_message_reply_ref(reply),
                                     JSC_CONTEXT(g_object_ref(jsc_value_get_context(message))), false, {}};
    return std::make_shared<ui::AnswerOnce>(
        [pending](bool ok, std::string text) {
            pending->ok = ok;
            pending->text = std::move(text);
            g_main_context_invoke(nullptr, deliver_on_main, pending);
        },
        std::move(unanswered));
}

std::optional<std::string> string_member(JSCValue* message, const char* name) {
    if (!jsc_value_is_object(message)) return std::nullopt;
    JSCValue* member = jsc_value_object_get_property(message, name);
    std::optional<std::string> out;
    if (member && jsc_value_is_string(member)) {
        // As bytes with their length: a NUL inside a command name must not
        // cut it short into another command's name.
        GBytes* bytes = jsc_value_to_string_as_bytes(member);
        gsize size = 0;
        const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
        out = std::string(data ? data : "", size);
        g_bytes_unref(bytes);
    }
    if (member) g_object_unref(member);
    return out;
}

// Messages come only from the private script world, which exists in the top
// frame of the application's page alone; the address and the key are checked
// all the same.
std::optional<std::string> refusal(const Bridge& bridge, JSCValue* message) {
    const char* page = *bridge.view ? webkit_web_view_get_uri(*bridge.view) : nullptr;
    return ui::refuse_call(page ? page : "", string_member(message, "key"), bridge.key);
}

gboolean on_invoke(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer data) {
    const auto& bridge = *static_cast<const Bridge*>(data);
    const auto name = string_member(message, "cmd");
    auto answer = answer_for(message, reply, ui::unanswered_call_text(name.value_or("")));
    if (auto why = refusal(bridge, message)) {
        answer->answer(false, std::move(*why));
        return TRUE;
    }
    auto args = string_member(message, "args");
    if (!name || !args) {
        answer->answer(false, std::string(ui::kIncompleteCallText));
        return TRUE;
    }
    Responder respond = [answer](Answer a) {
        const bool ok = a.ok;
        answer->answer(ok, answer_text(std::move(a)));
    };
    // `answer` stays held here, so a router that declines the call and drops
    // its responder cannot answer before the shell's own text.
    if (!dispatch_command(*name, std::move(*args), std::move(respond))) {
        answer->answer(false, "Command " + *name + " not found");
    }
    return TRUE;
}

gboolean on_open(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer data) {
    const auto& bridge = *static_cast<const Bridge*>(data);
    auto answer = answer_for(message, reply, "Sin respuesta");
    if (auto why = refusal(bridge, message)) {
        answer->answer(false, std::move(*why));
        return TRUE;
    }
    const auto url = string_member(message, "url");
    if (url && ui::opener_accepts(*url)) open_with_system(*url);
    answer->answer(true, "null");
    return TRUE;
}

}  // namespace

WebKitUserContentManager* create_bridge(const ui::InvokeKey& key, WebKitWebView* const* view) {
    auto* bridge = new Bridge{key, view};  // lives as long as the process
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
