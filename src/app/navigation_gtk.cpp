/*
 * Applies the program's rules to where the web view may go and what it may show. on_decide_policy
 * passes the address of a navigation or response to ui::decide_navigation or ui::decide_response
 * and turns the verdict into a WebKit call: use, ignore or download. Its return value tells WebKit
 * whether the decision was made here; FALSE leaves it to the default handling.
 */
#include "app/webview_gtk.hpp"
#include "ui/origin.hpp"

namespace quelvar::app {
namespace {

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
    switch (type) {
        case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION:
        case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION: {
            WebKitNavigationAction* action =
                webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
            const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
            const bool new_window = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION;
            // A missing address is judged as an empty string, and a request for a new window is
            // told apart from one in the same view.
            switch (ui::decide_navigation(uri ? uri : "", new_window)) {
                case ui::Navigation::Allow:
                    webkit_policy_decision_use(decision);
                    break;
                case ui::Navigation::OpenExternally:
                    // Only what the user asked for leaves the program.
                    if (webkit_navigation_action_is_user_gesture(action)) open_with_system(uri);
                    // Ignored with or without a user gesture: the address does not load in this
                    // view.
                    webkit_policy_decision_ignore(decision);
                    break;
                case ui::Navigation::Block:
                    webkit_policy_decision_ignore(decision);
                    break;
            }
            return TRUE;
        }
        case WEBKIT_POLICY_DECISION_TYPE_RESPONSE: {
            auto* response_decision = WEBKIT_RESPONSE_POLICY_DECISION(decision);
            const char* uri = webkit_uri_response_get_uri(webkit_response_policy_decision_get_response(response_decision));
            // True only for the document of the top frame, so an embedded frame can get another
            // verdict than the page itself.
            const bool main_frame = webkit_response_policy_decision_is_main_frame_main_resource(response_decision);
            switch (ui::decide_response(uri ? uri : "", main_frame)) {
                case ui::Response::Show:
                    return FALSE;  // WebKit's own handling
                case ui::Response::Download:
                    webkit_policy_decision_download(decision);
                    return TRUE;
                case ui::Response::Block:
                    webkit_policy_decision_ignore(decision);
                    return TRUE;
            }
            return FALSE;
        }
        default:
            return FALSE;
    }
}

}  // namespace

void install_navigation_policy(WebKitWebView* view) {
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
}

}  // namespace quelvar::app
