/*
 * Serves the program's own URI scheme from the assets held in the AppContext. register_app_scheme
 * ties the scheme to on_app_request, which turns the request's URI into a path, looks the asset up
 * and answers with its body, type and status 200. A URI that yields no path or a failed lookup
 * ends in finish_not_found instead.
 */
#include <gio/gio.h>

#include <memory>
#include <string>

#include "app/webview_gtk.hpp"
#include "ui/assets.hpp"
#include "ui/origin.hpp"

namespace quelvar::app {
namespace {

void finish_not_found(WebKitURISchemeRequest* request, const std::string& why) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, why.c_str());
    // WebKit copies the error, so it is still freed here.
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
}

void on_app_request(WebKitURISchemeRequest* request, gpointer data) {
    const auto* app = static_cast<const ui::AppContext*>(data);
    const auto path = ui::app_request_path(webkit_uri_scheme_request_get_uri(request));
    if (!path) {
        finish_not_found(request, "not found");
        return;
    }
    auto reply = ui::lookup_asset(app->assets, *path);
    if (!reply) {
        finish_not_found(request, reply.error());
        return;
    }
    // The stream may be read after this function returns, so the body moves to the heap and the
    // GBytes deletes it with its last reference.
    auto* body = new std::string(std::move(reply->body));
    GBytes* bytes = g_bytes_new_with_free_func(body->data(), body->size(),
                                               [](gpointer p) { delete static_cast<std::string*>(p); }, body);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* response =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
    const std::string content_type(reply->content_type);
    webkit_uri_scheme_response_set_content_type(response, content_type.c_str());
    // The page's fetch() sees header fields only, not the response's MIME type.
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", content_type.c_str());
    webkit_uri_scheme_response_set_http_headers(response, headers);  // takes ownership
    webkit_uri_scheme_response_set_status(response, 200, "OK");
    webkit_uri_scheme_request_finish_with_response(request, response);
    // The request keeps the references it needs; these calls drop the local ones.
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(bytes);
}

}  // namespace

void register_app_scheme(WebKitWebContext* context, const ui::AppContext& app) {
    const std::string scheme(ui::kAppScheme);
    // The AppContext is handed over by pointer, so it must outlive the requests; the cast only
    // fits gpointer, and on_app_request reads it as const again.
    webkit_web_context_register_uri_scheme(context, scheme.c_str(), on_app_request,
                                           const_cast<ui::AppContext*>(&app), nullptr);
    // Secure so that the page counts as a secure context; CORS-enabled so its
    // module script loads; never local, so it cannot reach file: addresses.
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace quelvar::app
