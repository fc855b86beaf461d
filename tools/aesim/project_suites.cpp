/*
 * Answers the plug-in's questions about items, compositions and layers out of the host_config.
 * Handles are numbers made from indices, not addresses, and each lookup turns one back into an
 * index and checks it against the project, so a handle of nothing gives an error and is never
 * dereferenced. Most calls go through query, which keeps the order of checks in one place; the
 * calls for the active layer, the layer type and the active item are written out, so that their
 * log records can show the answer. fill_project_suites puts the functions into the suite tables,
 * and the lookups beside it decode the same handles for other code.
 */
#include "tools/aesim/project_suites.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "tools/aesim/host_services.h"
#include "tools/aesim/text.h"

namespace aesim {

namespace {

using services = std::optional<host_services>;

// Separate bases let a handle of one kind fail the check of another: composition handle 0x20000
// taken as an item is index 0x10000, out of range in a project with no more than 65536 items. No
// base is 0, so a null handle is never valid.
constexpr std::uintptr_t item_base = 0x10000;
constexpr std::uintptr_t comp_base = 0x20000;
constexpr std::uintptr_t layer_base = 0x30000;
// Layer 2 of composition 1, both counted from 0, has the handle 0x30000 + 0x100 + 2 = 0x30102. The
// project reader's limit of 255 layers keeps each composition within its block.
constexpr std::uintptr_t layers_per_comp = 0x100;

std::size_t item_count(const host_config& c) { return c.compositions.size() + c.footage.size(); }

AEGP_ItemH item_handle(std::size_t index) { return reinterpret_cast<AEGP_ItemH>(item_base + index); }
AEGP_CompH comp_handle(std::size_t index) { return reinterpret_cast<AEGP_CompH>(comp_base + index); }
AEGP_LayerH layer_handle(std::size_t comp, std::size_t layer) {
    return reinterpret_cast<AEGP_LayerH>(layer_base + comp * layers_per_comp + layer);
}

std::optional<std::size_t> item_index(const host_config& c, AEGP_ItemH item) {
    const auto v = reinterpret_cast<std::uintptr_t>(item);
    // A null handle lies below the base and is refused by the first test, before the subtraction
    // could wrap around.
    if (v < item_base || v - item_base >= item_count(c)) return std::nullopt;
    return v - item_base;
}

std::optional<std::size_t> comp_index(const host_config& c, AEGP_CompH comp) {
    const auto v = reinterpret_cast<std::uintptr_t>(comp);
    if (v < comp_base || v - comp_base >= c.compositions.size()) return std::nullopt;
    return v - comp_base;
}

// The pointer leads into the config's own vector, so it holds only while the layers stay as they
// are. comp_out is written on success only.
const host_config::layer* find_layer(const host_config& c, AEGP_LayerH layer, std::size_t* comp_out = nullptr) {
    const auto v = reinterpret_cast<std::uintptr_t>(layer);
    if (v < layer_base) return nullptr;
    const std::size_t comp = (v - layer_base) / layers_per_comp, at = (v - layer_base) % layers_per_comp;
    // The second test refuses unused slots of a block: with three layers, slots 3 to 255 are no
    // layer.
    if (comp >= c.compositions.size() || at >= c.compositions[comp].layers.size()) return nullptr;
    if (comp_out) *comp_out = comp;
    return &c.compositions[comp].layers[at];
}

// The index must be below item_count; it is not checked here.
std::string item_name(const host_config& c, std::size_t index) {
    return index < c.compositions.size() ? c.compositions[index].name : c.footage[index - c.compositions.size()];
}

// The first match wins, and compositions come before footage, as when the project reader resolves
// "active_item".
std::optional<std::size_t> item_named(const host_config& c, const std::string& name) {
    for (std::size_t i = 0; i < item_count(c); ++i) {
        if (item_name(c, i) == name) return i;
    }
    return std::nullopt;
}

// A name buffer in the system code page, as every name the host hands out in a char buffer.
void copy_name(const std::string& utf8, AE_char* out) {
    bool lossy = false;
    const std::string text = to_system_code_page(utf8, lossy);
    // One byte is kept for the closing zero, so out must have room for AEGP_MAX_NAME_SIZE bytes; a
    // longer name is cut.
    const std::size_t n = text.size() < AEGP_MAX_NAME_SIZE - 1 ? text.size() : AEGP_MAX_NAME_SIZE - 1;
    std::memcpy(out, text.data(), n);
    out[n] = 0;
}

const char* type_word(AEGP_ObjectType t) {
    switch (t) {
    case AEGP_ObjectType_AV: return "AV";
    case AEGP_ObjectType_LIGHT: return "light";
    case AEGP_ObjectType_CAMERA: return "camera";
    case AEGP_ObjectType_TEXT: return "text";
    case AEGP_ObjectType_VECTOR: return "shape";
    default: return "other";
    }
}

// A query on one object of the project: a null output is AE_Err_PARAMETER, the call is
// recorded (or its configured error answered), find looks the object up (nothing found:
// AE_Err_PARAMETER) and answer fills the output from what it found.
template <typename Find, typename Answer>
AE_Err query(const char* name, const void* out, Find find, Answer answer) {
    // Comes before begin_call, so a call with a null output leaves no record. A bad handle is
    // found only after it, so that call does.
    if (!out) return AE_Err_PARAMETER;
    services h = begin_call(name);
    if (!h) return AE_Err_GENERIC;
    const host_config& c = h->config();
    // find may return a pointer or an optional: both can be tested and dereferenced, which is all
    // that is asked of the result.
    const auto found = find(c);
    if (!found) return AE_Err_PARAMETER;
    answer(c, *found);
    return AE_Err_NONE;
}

AE_Err AE_CALL get_active_layer(AEGP_LayerH* layer) {
    if (!layer) return AE_Err_PARAMETER;
    services h = begin_call("AEGP_GetActiveLayer", {}, false);
    if (!h) return AE_Err_GENERIC;
    const host_config& c = h->config();
    *layer = nullptr;
    // Having no active composition or no selected layer is an ordinary answer: a null layer with
    // AE_Err_NONE. Active footage ends there too, as its index is not below the number of
    // compositions.
    const int item = c.active_item, at = c.selected_layer;
    if (item >= 0 && static_cast<std::size_t>(item) < c.compositions.size() && at >= 0 &&
        static_cast<std::size_t>(at) < c.compositions[static_cast<std::size_t>(item)].layers.size()) {
        *layer = layer_handle(static_cast<std::size_t>(item), static_cast<std::size_t>(at));
        h->record("call", "AEGP_GetActiveLayer", "-> \"" + c.compositions[item].layers[at].name + "\"");
    } else {
        h->record("call", "AEGP_GetActiveLayer", "-> none");
    }
    return AE_Err_NONE;
}

AE_Err AE_CALL get_layer_object_type(AEGP_LayerH layer, AEGP_ObjectType* type) {
    if (!type) return AE_Err_PARAMETER;
    services h = begin_call("AEGP_GetLayerObjectType", {}, false);
    if (!h) return AE_Err_GENERIC;
    const host_config::layer* l = find_layer(h->config(), layer);
    // The refusal is recorded as well, so the transcript shows that the plug-in asked with a
    // handle of no layer.
    if (!l) {
        h->record("call", "AEGP_GetLayerObjectType", "-> not a layer");
        return AE_Err_PARAMETER;
    }
    *type = l->type;
    h->record("call", "AEGP_GetLayerObjectType", std::string("-> ") + type_word(l->type));
    return AE_Err_NONE;
}

AE_Err AE_CALL get_layer_name(AEGP_LayerH layer, AE_char layer_name[AEGP_MAX_NAME_SIZE],
                              AE_char source_name[AEGP_MAX_NAME_SIZE]) {
    // Only layer_name is required; source_name may be null. The lambdas can capture by reference
    // because query runs them before it returns.
    return query(
        "AEGP_GetLayerName", layer_name, [&](const host_config& c) { return find_layer(c, layer); },
        [&](const host_config&, const host_config::layer& l) {
            copy_name(l.name, layer_name);
            if (source_name) copy_name(l.source, source_name);
        });
}

AE_Err AE_CALL get_layer_source_item(AEGP_LayerH layer, AEGP_ItemH* item) {
    return query(
        "AEGP_GetLayerSourceItem", item, [&](const host_config& c) { return find_layer(c, layer); },
        [&](const host_config& c, const host_config::layer& l) {
            // The empty test is needed because an item may itself have an empty name, which a
            // layer without a source would otherwise match. No source and an unknown source both
            // give a null item with AE_Err_NONE.
            const auto source = l.source.empty() ? std::nullopt : item_named(c, l.source);
            *item = source ? item_handle(*source) : nullptr;
        });
}

AE_Err AE_CALL get_layer_parent_comp(AEGP_LayerH layer, AEGP_CompH* comp) {
    return query(
        "AEGP_GetLayerParentComp", comp, [&](const host_config& c) { return composition_of_layer(c, layer); },
        [&](const host_config&, std::size_t at) { *comp = comp_handle(at); });
}

AE_Err AE_CALL get_active_item(AEGP_ItemH* item) {
    if (!item) return AE_Err_PARAMETER;
    services h = begin_call("AEGP_GetActiveItem", {}, false);
    if (!h) return AE_Err_GENERIC;
    const host_config& c = h->config();
    const bool any = c.active_item >= 0 && static_cast<std::size_t>(c.active_item) < item_count(c);
    *item = any ? item_handle(static_cast<std::size_t>(c.active_item)) : nullptr;
    h->record("call", "AEGP_GetActiveItem",
              any ? "-> \"" + item_name(c, static_cast<std::size_t>(c.active_item)) + "\"" : std::string("-> none"));
    return AE_Err_NONE;
}

AE_Err AE_CALL get_item_type(AEGP_ItemH item, AEGP_ItemType* type) {
    return query(
        "AEGP_GetItemType", type, [&](const host_config& c) { return item_index(c, item); },
        [&](const host_config& c, std::size_t at) {
            *type = at < c.compositions.size() ? AEGP_ItemType_COMP : AEGP_ItemType_FOOTAGE;
        });
}

AE_Err AE_CALL get_item_name(AEGP_ItemH item, AE_char name[AEGP_MAX_NAME_SIZE]) {
    return query(
        "AEGP_GetItemName", name, [&](const host_config& c) { return item_index(c, item); },
        [&](const host_config& c, std::size_t at) { copy_name(item_name(c, at), name); });
}

AE_Err AE_CALL get_comp_from_item(AEGP_ItemH item, AEGP_CompH* comp) {
    // Footage is a valid item without a composition, so it gives a null handle and no error; only
    // an unknown item handle is refused.
    return query(
        "AEGP_GetCompFromItem", comp, [&](const host_config& c) { return item_index(c, item); },
        [&](const host_config& c, std::size_t at) { *comp = at < c.compositions.size() ? comp_handle(at) : nullptr; });
}

AE_Err AE_CALL get_item_from_comp(AEGP_CompH comp, AEGP_ItemH* item) {
    // The index passes over unchanged, because compositions come first among the items and so have
    // the same number in both.
    return query(
        "AEGP_GetItemFromComp", item, [&](const host_config& c) { return comp_index(c, comp); },
        [&](const host_config&, std::size_t at) { *item = item_handle(at); });
}

}  // namespace

// Composition and layer index, both from 0: handle 0x30102 gives {1, 2} if that layer exists. The
// layer index is the distance of the found layer from the start of its vector.
std::optional<std::pair<std::size_t, std::size_t>> layer_position(const host_config& c, AEGP_LayerH layer) {
    std::size_t comp = 0;
    const host_config::layer* l = find_layer(c, layer, &comp);
    if (!l) return std::nullopt;
    return std::make_pair(comp, static_cast<std::size_t>(l - c.compositions[comp].layers.data()));
}

// nullopt covers both an unknown handle and a footage item; a caller that must tell them apart
// cannot do it from this answer.
std::optional<std::size_t> composition_of_item(const host_config& c, AEGP_ItemH item) {
    const auto at = item_index(c, item);
    if (!at || *at >= c.compositions.size()) return std::nullopt;
    return at;
}

std::optional<std::size_t> composition_of_comp(const host_config& c, AEGP_CompH comp) { return comp_index(c, comp); }

std::optional<std::size_t> composition_of_layer(const host_config& c, AEGP_LayerH layer) {
    std::size_t at = 0;
    if (!find_layer(c, layer, &at)) return std::nullopt;
    return at;
}

void fill_project_suites(AEGP_LayerSuite5& layer5, AEGP_LayerSuite11& layer11, AEGP_LayerSuite14& layer14,
                         AEGP_ItemSuite10& item10, AEGP_CompSuite9& comp9, AEGP_CompSuite15& comp15) {
    // Sets these entries only and leaves the other members of the tables as the caller had them.
    layer5.AEGP_GetLayerName = &get_layer_name;
    layer11.AEGP_GetLayerSourceItem = &get_layer_source_item;
    layer11.AEGP_GetLayerParentComp = &get_layer_parent_comp;
    layer14.AEGP_GetActiveLayer = &get_active_layer;
    layer14.AEGP_GetLayerObjectType = &get_layer_object_type;
    item10.AEGP_GetActiveItem = &get_active_item;
    item10.AEGP_GetItemType = &get_item_type;
    item10.AEGP_GetItemName = &get_item_name;
    comp9.AEGP_GetCompFromItem = &get_comp_from_item;
    comp15.AEGP_GetItemFromComp = &get_item_from_comp;
}

}  // namespace aesim
