#pragma once
// The suite functions over the project's items: the active item and layer, layer and item
// names, types, sources and compositions (project_suites.cpp). Handles are small tokens the
// host decodes and checks, never addresses: a plug-in that hands back a stale or foreign
// handle gets an error, not a crash. Names come in the system code page, as the project's.

#include "plugin/host/ae_suites.h"

namespace aesim {

void fill_project_suites(AEGP_LayerSuite5& layer5, AEGP_LayerSuite11& layer11, AEGP_LayerSuite14& layer14,
                         AEGP_ItemSuite10& item10, AEGP_CompSuite9& comp9, AEGP_CompSuite15& comp15);

}  // namespace aesim
