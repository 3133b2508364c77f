#include "clients/import_commands.hpp"

#include "backend/road.hpp"

namespace quelvar::clients {

Result<ImportClientsResponse> import_clients(const std::string& url, const std::string& fileName,
                                             json::Bytes content) {
    // The body is written before the address is checked; a refused address
    // still sends nothing.
    std::string body = json::to_json(ImportClientsRequest{std::move(content), fileName});
    return backend::labeled_request<ImportClientsResponse>(
        {.url = url,
         .method = http::Method::Post,
         .path = "/api/configuracion/clientes/importar",
         .body = std::move(body),
         .limit = std::chrono::seconds(60),
         .reply_limit = backend::kListReplyLimit},  // a summary that may list every row's fault
        "La carga masiva");
}

Result<json::Bytes> download_client_template(const std::string& url) {
    return backend::download_bytes(url, "/api/configuracion/clientes/plantilla", "La plantilla Excel");
}

}  // namespace quelvar::clients
