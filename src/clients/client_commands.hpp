#pragma once
// Commands over one office's clients: the list of a period, one client's
// detail, and creating, changing, activating and deleting a client.
#include <cstdint>
#include <string>

#include "backend/result.hpp"
#include "clients/client_detail_records.hpp"
#include "clients/client_list_records.hpp"
#include "clients/client_records.hpp"

namespace quelvar::clients {

Result<ClientsResponse> get_clients(const std::string& url, std::uint16_t year, std::uint8_t month);
Result<ClientDetail> get_client_detail(const std::string& url, std::uint64_t clientId, std::uint16_t year,
                                       std::uint8_t month);
Result<CreateClientResponse> create_client(const std::string& url, const NewClientInput& input);
Result<CreateClientResponse> update_client(const std::string& url, std::uint64_t clientId,
                                           const NewClientInput& input);
Result<ClientActiveResponse> update_client_active(const std::string& url, std::uint64_t clientId, bool active);
Result<DeleteClientResponse> delete_client(const std::string& url, std::uint64_t clientId);

}  // namespace quelvar::clients
