#pragma once
// The shell's side of a page call before and after the router: which calls
// are let through, and the texts the shell itself answers with. These texts
// reach the page's views, so they are Spanish like every other.
#include <optional>
#include <string>
#include <string_view>

#include "ui/invoke_key.hpp"

namespace quelvar::ui {

// Why a call may not reach the native side, or nullopt when it may. `page_uri`
// is the web view's address (empty when it has none); `key` the call's key
// member when it is a text.
std::optional<std::string> refuse_call(std::string_view page_uri, const std::optional<std::string>& key,
                                       const InvokeKey& expected);

// A call without a command name or an argument text.
inline constexpr std::string_view kIncompleteCallText =
    "Llamada no válida: se requieren el nombre del comando y sus argumentos";

// A call whose command let go of it without answering.
std::string unanswered_call_text(std::string_view command);

}  // namespace quelvar::ui
