// The library's exports: the host's entry point and the scripting engine's external-object
// functions. Nothing may leave these functions as a C++ exception: the callers are C.

#include <exception>
#include <memory>

#include "plugin/core/crash_hook.h"
#include "plugin/core/effects_popup.h"
#include "plugin/core/fatal_error.h"
#include "plugin/core/script_interface.h"
#include "plugin/core/version_gate.h"
#include "plugin/host/ae_general.h"
#include "plugin/host/es_extension.h"

#define QX_EXPORT extern "C" __declspec(dllexport)

QX_EXPORT AE_Err AE_CALL PluginMain(const AE_BasicSuite* basic, int32_t major_version, int32_t minor_version,
                                    AEGP_PluginID plugin_id, AEGP_GlobalRefcon* global_refcon) {
    using namespace quorix;
    install_crash_translator();
    const int index = host_version_index(major_version, minor_version);
    if (is_inert_version_index(index)) return AE_Err_NONE;
    try {
        set_effects_popup(nullptr);
        set_effects_popup(std::make_unique<EffectsPopup>(basic, plugin_id, index));
    } catch (const std::exception& e) {
        report_fatal_error(&e, basic);
    } catch (...) {
        report_fatal_error(nullptr, basic);
    }
    // The host is told success in every case: a failed plug-in simply stays inert.
    return AE_Err_NONE;
}

QX_EXPORT char* AE_CALL ESInitialize(const ES_TaggedData** argv, int32_t argc) {
    static char functions[] = "execute";
    return functions;
}

QX_EXPORT int32_t AE_CALL ESGetVersion() { return 1; }

QX_EXPORT void AE_CALL ESTerminate() {}

QX_EXPORT void AE_CALL ESFreeMem(void* buffer) { quorix::free_script_text(static_cast<char*>(buffer)); }

QX_EXPORT int32_t AE_CALL execute(ES_TaggedData* argv, int32_t argc, ES_TaggedData* result) {
    return quorix::execute_script(quorix::effects_popup(), argv, argc, result);
}
