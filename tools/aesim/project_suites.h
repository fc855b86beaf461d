#pragma once
// The suite functions over the project's items: the active item and layer, layer and item
// names, types, sources and compositions (project_suites.cpp). Handles are small tokens the
// host decodes and checks, never addresses: a plug-in that hands back a stale or foreign
// handle gets an error, not a crash. Names come in the system code page, as the project's.

#include <cstddef>
#include <optional>
#include <utility>

#include "plugin/host/ae_suites.h"
#include "tools/aesim/host.h"

namespace aesim {

// The composition and the layer within it that a layer handle names, or nullopt for a
// handle that names no layer of the project.
std::optional<std::pair<std::size_t, std::size_t>> layer_position(const host_config& c, AEGP_LayerH layer);
// The composition a handle stands for: an item that is a composition, a composition, a layer's
// composition; nullopt for anything else.
std::optional<std::size_t> composition_of_item(const host_config& c, AEGP_ItemH item);
std::optional<std::size_t> composition_of_comp(const host_config& c, AEGP_CompH comp);
std::optional<std::size_t> composition_of_layer(const host_config& c, AEGP_LayerH layer);

void fill_project_suites(AEGP_LayerSuite5& layer5, AEGP_LayerSuite11& layer11, AEGP_LayerSuite14& layer14,
                         AEGP_ItemSuite10& item10, AEGP_CompSuite9& comp9, AEGP_CompSuite15& comp15);

}  // namespace aesim
