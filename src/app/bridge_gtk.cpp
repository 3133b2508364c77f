#include <jsc/jsc.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/router.hpp"
#include "app/webview_gtk.hpp"
#include "ui/answer_once.hpp"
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
        char* text = jsc_value_to_string(member);
        out = std::string(text);
        g_free(text);
    }
    if (member) g_object_unref(member);
    return out;
}

// Why a call may not reach the native side, or nullopt when it may.
std::optional<std::string> refusal(const Bridge& bridge, JSCValue* message) {
    const char* page = *bridge.view ? webkit_web_view_get_uri(*bridge.view) : nullptr;
    if (!page || !ui::is_app_uri(page)) return "calls are accepted only from the application's own page";
    const auto key = string_member(message, "key");
    if (!key || !bridge.key.accepts(*key)) return "invalid invoke key";
    return std::nullopt;
}

gboolean on_invoke(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer data) {
    const auto& bridge = *static_cast<const Bridge*>(data);
    const auto name = string_member(message, "cmd");
    auto answer = answer_for(message, reply, "command " + name.value_or("") + " ended without an answer");
    if (auto why = refusal(bridge, message)) {
        answer->answer(false, std::move(*why));
        return TRUE;
    }
    const auto args = string_member(message, "args");
    if (!name || !args) {
        answer->answer(false, "invalid call: a command name and arguments are required");
        return TRUE;
    }
    Responder respond = [answer](Answer a) { answer->answer(a.ok, std::move(a.text)); };
    // `answer` stays held here, so a router that declines the call and drops
    // its responder cannot answer before the shell's own text.
    if (!dispatch_command(*name, *args, std::move(respond))) {
        answer->answer(false, "Command " + *name + " not found");
    }
    return TRUE;
}

gboolean on_open(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer data) {
    const auto& bridge = *static_cast<const Bridge*>(data);
    auto answer = answer_for(message, reply, "no answer");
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

    const std::string source = ui::page_scripts(key.text());
    const std::string allowed = std::string(ui::kAppOrigin) + "/*";
    const char* const allow_list[] = {allowed.c_str(), nullptr};
    WebKitUserScript* script = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
    webkit_user_content_manager_add_script(manager, script);
    webkit_user_script_unref(script);

    const std::string invoke(ui::kInvokeHandler);
    const std::string opener(ui::kOpenerHandler);
    g_signal_connect(manager, ("script-message-with-reply-received::" + invoke).c_str(), G_CALLBACK(on_invoke), bridge);
    g_signal_connect(manager, ("script-message-with-reply-received::" + opener).c_str(), G_CALLBACK(on_open), bridge);
    webkit_user_content_manager_register_script_message_handler_with_reply(manager, invoke.c_str(), nullptr);
    webkit_user_content_manager_register_script_message_handler_with_reply(manager, opener.c_str(), nullptr);
    return manager;
}

}  // namespace quelvar::app
