#pragma once
// Records of the spreadsheet import (camelCase summary; the request body says
// `file_name`).
#include <cstdint>
#include <string>
#include <vector>

#include "backend/json/json.hpp"

namespace quelvar::clients {

// Request body; its members are declared in ascending key order, which is
// the order the backend expects on the wire.
struct ImportClientsRequest {
    json::Bytes content;
    std::string file_name;
    static constexpr std::string_view json_name = "ImportClientsRequest";
    static auto json_fields() {
        using json::field;
        return json::fields(field("content", &ImportClientsRequest::content),
                            field("file_name", &ImportClientsRequest::file_name));
    }
};

struct ImportClientsResponse {
    std::string fileName;
    std::uint32_t rowsReviewed{};
    std::uint32_t created{};
    std::uint32_t skippedExisting{};
    std::uint32_t duplicatesInFile{};
    std::vector<json::Value> errors;
    std::vector<std::string> regimesUnrecognized;
    std::string message;
    // The page reports these next to the unrecognised regimes; added beyond
    // the summary's own members, so anything but a list of texts reads as none.
    std::vector<std::string> obligationsUnrecognized;
    static constexpr std::string_view json_name = "ImportClientsResponse";
    static auto json_fields() {
        using json::field;
        using R = ImportClientsResponse;
        return json::fields(field("fileName", &R::fileName), field("rowsReviewed", &R::rowsReviewed),
                            field("created", &R::created), field("skippedExisting", &R::skippedExisting),
                            field("duplicatesInFile", &R::duplicatesInFile), field("errors", &R::errors),
                            field("regimesUnrecognized", &R::regimesUnrecognized), field("message", &R::message),
                            field("obligationsUnrecognized", &R::obligationsUnrecognized).added());
    }
};

}  // namespace quelvar::clients
