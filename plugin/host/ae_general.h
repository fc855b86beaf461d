#pragma once
// The host's plug-in interface, part 1: basic types, error codes, the basic suite through which
// every other suite is acquired, the hook and entry-point signatures, and the plug-in property
// list that tells the host how to load a plug-in. Plain C layout: the host and the plug-in are
// built by different compilers and runtimes, so only fixed-width types, plain structs and
// function pointers with C linkage cross this boundary.

#include <stdint.h>

#if defined(_WIN32)
#define AE_CALL __cdecl
#else
#define AE_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef int32_t AE_Err;
typedef int32_t AE_long;
typedef uint32_t AE_u_long;
typedef int16_t AE_short;
typedef uint8_t AE_Boolean;
typedef char AE_char;
typedef double AE_FpLong;

// Errors every host function may answer. Zero is success; anything else means the out
// arguments were not written.
enum {
    AE_Err_NONE = 0,
    AE_Err_GENERIC = 1,
    AE_Err_STRUCT = 2,     // a handle the host does not know
    AE_Err_PARAMETER = 3,  // a null or out-of-range argument
    AE_Err_ALLOC = 4,
    AE_Err_NOT_FOUND = 5,     // nothing of that kind exists (no project, no active layer, ...)
    AE_Err_MISSING_SUITE = 6  // the basic suite knows no suite of that name and version
};

typedef struct AE_Time {
    int32_t value;
    uint32_t scale;
} AE_Time;

typedef struct AE_Ratio {
    int32_t num;
    uint32_t den;
} AE_Ratio;

// The basic suite: the one table the host hands to the entry point. A suite acquired here stays
// valid until it is released, and every acquire must be matched by one release of the same
// name and version.
typedef struct AE_BasicSuite {
    AE_Err(AE_CALL* AcquireSuite)(const char* name, int32_t version, const void** suite);
    AE_Err(AE_CALL* ReleaseSuite)(const char* name, int32_t version);
} AE_BasicSuite;

typedef int32_t AEGP_PluginID;
typedef void* AEGP_GlobalRefcon;
typedef void* AEGP_IdleRefcon;
typedef void* AEGP_DeathRefcon;

// Called repeatedly on the host's main thread while the host is idle. The plug-in may lower
// *max_sleep (milliseconds) to be called again sooner.
typedef AE_Err(AE_CALL* AEGP_IdleHook)(AEGP_GlobalRefcon global_refcon, AEGP_IdleRefcon refcon, AE_long* max_sleep);
// Called once when the host shuts down, before the plug-in library is unloaded.
typedef AE_Err(AE_CALL* AEGP_DeathHook)(AEGP_GlobalRefcon global_refcon, AEGP_DeathRefcon refcon);

// The entry point named in the property list, called once at start-up with the host's major
// and minor version. A plug-in may store a value in *global_refcon; the host hands it back to
// every hook.
typedef AE_Err(AE_CALL* AEGP_PluginInitFunc)(const AE_BasicSuite* basic, int32_t major_version, int32_t minor_version,
                                             AEGP_PluginID plugin_id, AEGP_GlobalRefcon* global_refcon);

#ifdef __cplusplus
}
#endif

// Plug-in property list: a resource of type AE_PROPS_RESOURCE_TYPE with id AE_PROPS_RESOURCE_ID
// in the plug-in library. Its bytes are ASCII text (at most AE_PROPS_MAX_BYTES): a first line
// "AEPROPS 1", then one "key=value" line per property. The host needs "kind" (a general
// plug-in says "general"), "name", "category" and "entry_point" (the exported entry function).
// Lines end with LF (a CR before it is ignored); unknown keys are ignored so the list can grow.
#define AE_PROPS_RESOURCE_TYPE "AEPROPS"
#define AE_PROPS_RESOURCE_ID 16000
#define AE_PROPS_SIGNATURE "AEPROPS 1"
#define AE_PROPS_MAX_BYTES 4096
