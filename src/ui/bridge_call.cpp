/*
 * Lets a page call through only from the application origin and with the matching key, and words
 * the reply for a command that ends unanswered.
 */
#include "ui/bridge_call.hpp"

#include "ui/origin.hpp"

namespace quelvar::ui {

std::optional<std::string> refuse_call(std::string_view page_uri, const std::optional<std::string>& key,
                                       const InvokeKey& expected) {
    if (!is_app_uri(page_uri)) return "Solo se aceptan llamadas de la página de la aplicación";
    // A missing key gets the same text as a wrong one.
    if (!key || !expected.accepts(*key)) return "La clave de invocación no es válida";
    return std::nullopt;
}

std::string unanswered_call_text(std::string_view command) {
    return "El comando " + std::string(command) + " terminó sin respuesta";
}

}  // namespace quelvar::ui
