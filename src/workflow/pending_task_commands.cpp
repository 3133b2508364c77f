/*
 * Sends the five pending-task operations to the backend as HTTP requests under one base path.
 * Listing returns a vector and the other four return a single PendingTask. Four calls pass a
 * Spanish subject label from which labeled_request words its errors; deletion passes complete
 * texts to inline_request instead. No state is kept between calls.
 */
#include "workflow/pending_task_commands.hpp"

#include "backend/road.hpp"

namespace quelvar::workflow {
namespace {

using backend::Call;
using namespace std::chrono_literals;

constexpr backend::InlineTexts kDeleteTexts{"La eliminación respondió con HTTP {}",
                                            "La respuesta de la eliminación no es válida: {}", true};

// Written as {"completed":true} or {"completed":false}; one request thus serves both completing
// and reopening a task.
struct StatusBody {
    bool completed{};
    static constexpr std::string_view json_name = "StatusBody";
    static auto json_fields() { return json::fields(json::field("completed", &StatusBody::completed)); }
};

// Ids enter the path as decimal digits only.
std::string task_path(std::uint64_t taskId) { return "/api/pendientes/" + std::to_string(taskId); }

}  // namespace

// The flag is spelled out in the query for both values, so the request never leans on a backend
// default. The list also sets its own reply limit, as its reply grows with the number of tasks.
Result<std::vector<PendingTask>> get_pending_tasks(const std::string& url, bool archived) {
    return backend::labeled_request<std::vector<PendingTask>>(
        {.url = url,
         .path = archived ? "/api/pendientes?archived=true" : "/api/pendientes?archived=false",
         .limit = 10s,
         .reply_limit = backend::kListReplyLimit,
         .unread = backend::UnreadBody::BodyError},
        "Los pendientes");
}

Result<PendingTask> create_pending_task(const std::string& url, const PendingTaskInput& input) {
    return backend::labeled_request<PendingTask>(
        {.url = url, .method = http::Method::Post, .path = "/api/pendientes", .body = json::to_json(input),
         .limit = 60s,
         .unread = backend::UnreadBody::BodyError},
        "El pendiente");
}

// For task 7 this is a PUT to /api/pendientes/7/estado.
Result<PendingTask> update_pending_task_status(const std::string& url, std::uint64_t taskId, bool completed) {
    return backend::labeled_request<PendingTask>(
        {.url = url, .method = http::Method::Put, .path = task_path(taskId) + "/estado",
         .body = json::to_json(StatusBody{completed}), .limit = 15s, .unread = backend::UnreadBody::BodyError},
        "El estado del pendiente");
}

// The path alone says what to do, so the body is an empty JSON object.
Result<PendingTask> archive_pending_task(const std::string& url, std::uint64_t taskId) {
    return backend::labeled_request<PendingTask>(
        {.url = url, .method = http::Method::Post, .path = task_path(taskId) + "/archivar", .body = "{}",
         .limit = 60s,
         .unread = backend::UnreadBody::BodyError},
        "El archivado del pendiente");
}

// Uses the bare task path; the DELETE method alone carries the meaning.
Result<PendingTask> delete_archived_pending_task(const std::string& url, std::uint64_t taskId) {
    return backend::inline_request<PendingTask>(
        {.url = url, .method = http::Method::Delete, .path = task_path(taskId), .limit = 5s,
         .unread = backend::UnreadBody::BodyError},
        kDeleteTexts);
}

}  // namespace quelvar::workflow
