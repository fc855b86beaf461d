// The host queries that name the current context: the active layer and its composition, the
// project. A host answering an error has nothing to offer for that query: no handle, no name.

#include "plugin/core/context_queries.h"

#include "kdsdk/text.h"
#include "plugin/core/effects_popup.h"
#include "plugin/core/host_suite.h"

namespace quorix {

namespace {

// The host's names in char buffers are in the system code page; a buffer the host filled to
// its end without a terminator is cut there.
std::string name_text(const AE_char* buffer) {
    // The whole buffer is copied by its size, because building from the pointer alone would read
    // past the end when there is no terminator. The cut comes before the conversion, so no bytes
    // behind the terminator reach it.
    std::string text(buffer, AEGP_MAX_NAME_SIZE);
    text.resize(text.find('\0') == std::string::npos ? AEGP_MAX_NAME_SIZE : text.find('\0'));
    return kdsdk::ansi_to_utf8(text);
}

}  // namespace

std::string project_display_name(const std::string& host_name) {
    if (host_name.empty()) return unknown_name;
    const std::size_t dot = host_name.rfind('.');
    // Only the last dot is looked at, so "Intro.v2.aep" gives "Intro.v2", while "Intro.v2" has the
    // ending ".v2" and is returned unchanged.
    if (dot != std::string::npos && kdsdk::to_lower(host_name.substr(dot)) == ".aep") return host_name.substr(0, dot);
    return host_name;
}

// Gives null when no layer is active, when a query is missing or fails, and when the layer is of a
// kind other than the three accepted below. get_active_comp relies on this null to turn to the
// active item instead.
AEGP_LayerH EffectsPopup::get_active_layer() {
    host_suite<AEGP_LayerSuite14> layers(basic_, kAEGPLayerSuite, kAEGPLayerSuiteVersion14);
    AEGP_LayerH layer = nullptr;
    if (!layers->AEGP_GetActiveLayer || layers->AEGP_GetActiveLayer(&layer) != AE_Err_NONE || !layer) return nullptr;
    AEGP_ObjectType type = -1;
    if (!layers->AEGP_GetLayerObjectType || layers->AEGP_GetLayerObjectType(layer, &type) != AE_Err_NONE)
        return nullptr;
    // Effects go on layers with pixels of their own: cameras and lights have none.
    const bool takes_effects =
        type == AEGP_ObjectType_AV || type == AEGP_ObjectType_TEXT || type == AEGP_ObjectType_VECTOR;
    return takes_effects ? layer : nullptr;
}

// Tries the layer's own name first, then the name of its source item, and settles for unknown_name
// when both come back empty or fail. A null layer gives an empty string instead, so "no layer"
// stays distinct from "a layer without a known name".
std::string EffectsPopup::get_layer_name(AEGP_LayerH layer) {
    if (!layer) return {};
    std::string name;
    {
        host_suite<AEGP_LayerSuite5> layers(basic_, kAEGPLayerSuite, kAEGPLayerSuiteVersion5);
        AE_char buffer[AEGP_MAX_NAME_SIZE] = {};
        if (layers->AEGP_GetLayerName && layers->AEGP_GetLayerName(layer, buffer, nullptr) == AE_Err_NONE)
            name = name_text(buffer);
    }
    if (name.empty()) {
        AEGP_ItemH source = nullptr;
        {
            host_suite<AEGP_LayerSuite11> layers(basic_, kAEGPLayerSuite, kAEGPLayerSuiteVersion11);
            // An error puts source back to null, so a value the host may have written before
            // failing is never used as an item.
            if (layers->AEGP_GetLayerSourceItem && layers->AEGP_GetLayerSourceItem(layer, &source) != AE_Err_NONE)
                source = nullptr;
        }
        if (source) {
            host_suite<AEGP_ItemSuite10> items(basic_, kAEGPItemSuite, kAEGPItemSuiteVersion10);
            AE_char buffer[AEGP_MAX_NAME_SIZE] = {};
            if (items->AEGP_GetItemName && items->AEGP_GetItemName(source, buffer) == AE_Err_NONE)
                name = name_text(buffer);
        }
    }
    return name.empty() ? unknown_name : name;
}

// The composition holding the active layer comes first. Without a layer that takes effects, for
// instance with a camera selected, the host's active item is used, provided it is a composition.
AEGP_CompH EffectsPopup::get_active_comp() {
    if (AEGP_LayerH layer = get_active_layer()) {
        host_suite<AEGP_LayerSuite11> layers(basic_, kAEGPLayerSuite, kAEGPLayerSuiteVersion11);
        AEGP_CompH comp = nullptr;
        if (layers->AEGP_GetLayerParentComp && layers->AEGP_GetLayerParentComp(layer, &comp) == AE_Err_NONE)
            return comp;
        // With an active layer the search ends here even on an error: the active item could be a
        // different composition from the one the layer is in.
        return nullptr;
    }
    AEGP_ItemH item = nullptr;
    {
        host_suite<AEGP_ItemSuite10> items(basic_, kAEGPItemSuite, kAEGPItemSuiteVersion10);
        if (!items->AEGP_GetActiveItem || items->AEGP_GetActiveItem(&item) != AE_Err_NONE || !item) return nullptr;
        AEGP_ItemType type = 0;
        // The active item need not be a composition, so its type is settled before it is handed to
        // AEGP_GetCompFromItem below.
        if (!items->AEGP_GetItemType || items->AEGP_GetItemType(item, &type) != AE_Err_NONE ||
            type != AEGP_ItemType_COMP)
            return nullptr;
    }
    host_suite<AEGP_CompSuite9> comps(basic_, kAEGPCompSuite, kAEGPCompSuiteVersion9);
    AEGP_CompH comp = nullptr;
    if (!comps->AEGP_GetCompFromItem || comps->AEGP_GetCompFromItem(item, &comp) != AE_Err_NONE) return nullptr;
    return comp;
}

// The name is read from the composition's project item, so there are two queries that can fail;
// either failure leads to unknown_name. A null composition gives an empty string, as a null layer
// does in get_layer_name.
std::string EffectsPopup::get_comp_name(AEGP_CompH comp) {
    if (!comp) return {};
    AEGP_ItemH item = nullptr;
    {
        host_suite<AEGP_CompSuite15> comps(basic_, kAEGPCompSuite, kAEGPCompSuiteVersion15);
        if (comps->AEGP_GetItemFromComp && comps->AEGP_GetItemFromComp(comp, &item) != AE_Err_NONE) item = nullptr;
    }
    std::string name;
    if (item) {
        host_suite<AEGP_ItemSuite10> items(basic_, kAEGPItemSuite, kAEGPItemSuiteVersion10);
        AE_char buffer[AEGP_MAX_NAME_SIZE] = {};
        if (items->AEGP_GetItemName && items->AEGP_GetItemName(item, buffer) == AE_Err_NONE) name = name_text(buffer);
    }
    return name.empty() ? unknown_name : name;
}

std::string EffectsPopup::get_project_name(AEGP_ProjectH project) {
    if (!project) return {};
    host_suite<AEGP_ProjSuite8> proj(basic_, kAEGPProjSuite, kAEGPProjSuiteVersion8);
    AE_char buffer[AEGP_MAX_NAME_SIZE] = {};
    std::string name;
    if (proj->AEGP_GetProjectName && proj->AEGP_GetProjectName(project, buffer) == AE_Err_NONE)
        name = name_text(buffer);
    // A failed query leaves name empty, which project_display_name turns into unknown_name; only a
    // null project gives an empty string, from the return at the top.
    return project_display_name(name);
}

}  // namespace quorix
