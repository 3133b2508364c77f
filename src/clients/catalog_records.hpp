/*
 * Typed form of the two catalog replies, one for regimes and one for obligations. A response
 * record wraps a protocol version, a data status and a list of items, and the items are described
 * by their own json_fields. Those tables tie the key strings on the wire to the C++ members: the
 * strings are the contract with the backend, while a member can be renamed without changing what
 * travels. The records only carry data; no value is checked or derived here.
 */
#pragma once
// The backend's regime and obligation catalogs, passed through as they come
// (snake_case, Spanish keys both ways).
#include <cstdint>
#include <string>
#include <vector>

#include "backend/json/json.hpp"

namespace quelvar::clients {

struct RegimenCatalogItem {
    std::string codigo;
    std::string descripcion;
    std::string nombre_corto;
    std::string nombre_coloquial;
    // A list, because one regime can come with several periodicities; the obligation item holds a
    // single one.
    std::vector<std::string> periodicidades;
    // Two independent flags, not a choice between two: a regime can have both set, and a
    // default-built item has neither.
    bool persona_fisica{};
    bool persona_moral{};
    std::string fuente;
    std::string version_catalogo;
    static constexpr std::string_view json_name = "RegimenCatalogItem";
    // The table is kept by hand: a member added to the struct takes no part in the JSON until it
    // is listed here with its key.
    static auto json_fields() {
        using json::field;
        using R = RegimenCatalogItem;
        return json::fields(field("codigo", &R::codigo), field("descripcion", &R::descripcion),
                            field("nombre_corto", &R::nombre_corto), field("nombre_coloquial", &R::nombre_coloquial),
                            field("periodicidades", &R::periodicidades), field("persona_fisica", &R::persona_fisica),
                            field("persona_moral", &R::persona_moral), field("fuente", &R::fuente),
                            field("version_catalogo", &R::version_catalogo));
    }
};

struct RegimenCatalogResponse {
    std::uint16_t protocol_version{};
    std::string data_status;
    std::vector<RegimenCatalogItem> items;
    static constexpr std::string_view json_name = "RegimenCatalogResponse";
    static auto json_fields() {
        using json::field;
        using R = RegimenCatalogResponse;
        return json::fields(field("protocol_version", &R::protocol_version), field("data_status", &R::data_status),
                            field("items", &R::items));
    }
};

struct ObligationCatalogItem {
    std::string codigo;
    std::string nombre;
    std::string nombre_corto;
    std::string impuesto;
    std::string periodicidad;
    bool seleccionable{};
    // Carried next to the regimenes list and not reconciled with it here, so a consumer must
    // decide which of the two it consults first.
    bool es_universal{};
    std::vector<std::string> regimenes;
    std::string fuente;
    std::string referencia_sat;
    static constexpr std::string_view json_name = "ObligationCatalogItem";
    static auto json_fields() {
        using json::field;
        using R = ObligationCatalogItem;
        return json::fields(field("codigo", &R::codigo), field("nombre", &R::nombre),
                            field("nombre_corto", &R::nombre_corto), field("impuesto", &R::impuesto),
                            field("periodicidad", &R::periodicidad), field("seleccionable", &R::seleccionable),
                            field("es_universal", &R::es_universal), field("regimenes", &R::regimenes),
                            field("fuente", &R::fuente), field("referencia_sat", &R::referencia_sat));
    }
};

// Same envelope as the regime catalog, but a type of its own because the items differ.
struct ObligationCatalogResponse {
    std::uint16_t protocol_version{};
    std::string data_status;
    std::vector<ObligationCatalogItem> items;
    static constexpr std::string_view json_name = "ObligationCatalogResponse";
    static auto json_fields() {
        using json::field;
        using R = ObligationCatalogResponse;
        return json::fields(field("protocol_version", &R::protocol_version), field("data_status", &R::data_status),
                            field("items", &R::items));
    }
};

}  // namespace quelvar::clients
