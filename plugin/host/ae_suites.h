#pragma once
// The host's plug-in interface, part 2: the suites, each a table of functions acquired from the
// basic suite by name and version (AE_BasicSuite::AcquireSuite) and released by the same name
// and version when the operation that needed it ends. A suite of a given name and version never
// changes; a newer version is a new table.
//
// Conventions of every function: the return value is an AE_Err (AE_Err_NONE on success); out
// arguments are written only on success; names come back zero-terminated in a caller's buffer
// of AEGP_MAX_NAME_SIZE bytes, in the system's ANSI code page (effect names and categories,
// project, item and layer names alike); handles stay owned by the host unless a Dispose/Checkin function is
// named for them.

#include "plugin/host/ae_general.h"

#ifdef __cplusplus
extern "C" {
#endif

#define AEGP_MAX_NAME_SIZE 256

typedef struct AEGP_Project* AEGP_ProjectH;
typedef struct AEGP_Layer* AEGP_LayerH;
typedef struct AEGP_Item* AEGP_ItemH;
typedef struct AEGP_Comp* AEGP_CompH;
typedef struct AEGP_EffectRef* AEGP_EffectRefH;
typedef struct AEGP_MemBlock* AEGP_MemHandle;
typedef struct AEGP_RenderOptions* AEGP_RenderOptionsH;
typedef struct AEGP_FrameReceipt* AEGP_FrameReceiptH;
typedef struct AEGP_World* AEGP_WorldH;
typedef struct AEGP_ItemView* AEGP_ItemViewP;
typedef struct AEGP_ColorProfile* AEGP_ColorProfileP;
// Installed effects are walked by key: 0 starts the walk.
typedef int32_t AEGP_InstalledEffectKey;

typedef int32_t AEGP_ObjectType;  // AEGP_ObjectType_*
enum {
    AEGP_ObjectType_AV = 0,
    AEGP_ObjectType_LIGHT = 1,
    AEGP_ObjectType_CAMERA = 2,
    AEGP_ObjectType_TEXT = 3,
    AEGP_ObjectType_VECTOR = 4
};
typedef int32_t AEGP_ItemType;  // AEGP_ItemType_*
enum { AEGP_ItemType_FOLDER = 1, AEGP_ItemType_COMP = 2, AEGP_ItemType_FOOTAGE = 4 };
typedef int32_t AEGP_ProjBitDepth;  // 0 8 bits, 1 16 bits, 2 32-bit float
enum { AEGP_ProjBitDepth_8 = 0, AEGP_ProjBitDepth_16 = 1, AEGP_ProjBitDepth_32 = 2 };
typedef int32_t AEGP_WorldType;  // AEGP_WorldType_*
enum { AEGP_WorldType_NONE = 0, AEGP_WorldType_8 = 1, AEGP_WorldType_16 = 2, AEGP_WorldType_32 = 3 };
typedef int32_t AEGP_LTimeMode;  // how a layer time is expressed
enum { AEGP_LTimeMode_LayerTime = 0, AEGP_LTimeMode_CompTime = 1 };
typedef int32_t AEGP_MemFlag;
enum { AEGP_MemFlag_NONE = 0, AEGP_MemFlag_CLEAR = 1 };

// Pixels in the host's channel order: alpha first.
typedef struct AE_Pixel8 {
    uint8_t alpha, red, green, blue;
} AE_Pixel8;
typedef struct AE_Pixel16 {
    uint16_t alpha, red, green, blue;
} AE_Pixel16;
typedef struct AE_Pixel32 {
    float alpha, red, green, blue;
} AE_Pixel32;

// A view of a world's pixels; valid while the world is.
typedef struct AE_EffectWorld {
    AE_long width;
    AE_long height;
    AE_long row_bytes;
    void* data;
    AEGP_WorldType type;
} AE_EffectWorld;

// Render cancel callback: set *cancel to true to stop the render.
typedef AE_Err(AE_CALL* AEGP_RenderCancelFunc)(void* refcon, AE_Boolean* cancel);

// ---------------------------------------------------------------------------------------------
#define kAEGPUtilitySuite "AEGP Utility Suite"
#define kAEGPUtilitySuiteVersion10 10
#define kAEGPUtilitySuiteVersion11 11

typedef struct AEGP_UtilitySuite10 {
    // Runs script text in the host's scripting engine. platform_encoding false: the text is
    // UTF-8. result and error, when not null, receive new memory handles the caller frees
    // (whatever they held before is overwritten): the result as zero-terminated text.
    AE_Err(AE_CALL* AEGP_ExecuteScript)(AEGP_PluginID plugin_id, const AE_char* script, AE_Boolean platform_encoding,
                                        AEGP_MemHandle* result, AEGP_MemHandle* error);
} AEGP_UtilitySuite10;

typedef struct AEGP_UtilitySuite11 {
    // True when the host runs without an interactive user interface (rendering from the
    // command line): no window, no message box may be shown.
    AE_Err(AE_CALL* AEGP_GetSuppressInteractiveUI)(AE_Boolean* suppressed);
    // The host's main top-level window (an HWND on Windows); it owns the menu bar.
    AE_Err(AE_CALL* AEGP_GetMainHWND)(void** main_window);
} AEGP_UtilitySuite11;

// ---------------------------------------------------------------------------------------------
#define kAEGPRegisterSuite "AEGP Register Suite"
#define kAEGPRegisterSuiteVersion6 6

typedef struct AEGP_RegisterSuite6 {
    AE_Err(AE_CALL* AEGP_RegisterIdleHook)(AEGP_PluginID plugin_id, AEGP_IdleHook hook, AEGP_IdleRefcon refcon);
    AE_Err(AE_CALL* AEGP_RegisterDeathHook)(AEGP_PluginID plugin_id, AEGP_DeathHook hook, AEGP_DeathRefcon refcon);
} AEGP_RegisterSuite6;

// ---------------------------------------------------------------------------------------------
#define kAEGPProjSuite "AEGP Proj Suite"
#define kAEGPProjSuiteVersion8 8

typedef struct AEGP_ProjSuite8 {
    // AE_Err_NOT_FOUND when no project of that index is open.
    AE_Err(AE_CALL* AEGP_GetProjectByIndex)(AE_long index, AEGP_ProjectH* project);
    AE_Err(AE_CALL* AEGP_GetProjectName)(AEGP_ProjectH project, AE_char name[AEGP_MAX_NAME_SIZE]);
    AE_Err(AE_CALL* AEGP_GetProjectBitDepth)(AEGP_ProjectH project, AEGP_ProjBitDepth* depth);
} AEGP_ProjSuite8;

// ---------------------------------------------------------------------------------------------
#define kAEGPLayerSuite "AEGP Layer Suite"
#define kAEGPLayerSuiteVersion5 5
#define kAEGPLayerSuiteVersion11 11
#define kAEGPLayerSuiteVersion14 14

typedef struct AEGP_LayerSuite5 {
    // source_name may be null.
    AE_Err(AE_CALL* AEGP_GetLayerName)(AEGP_LayerH layer, AE_char layer_name[AEGP_MAX_NAME_SIZE],
                                       AE_char source_name[AEGP_MAX_NAME_SIZE]);
} AEGP_LayerSuite5;

typedef struct AEGP_LayerSuite11 {
    AE_Err(AE_CALL* AEGP_GetLayerSourceItem)(AEGP_LayerH layer, AEGP_ItemH* item);
    AE_Err(AE_CALL* AEGP_GetLayerParentComp)(AEGP_LayerH layer, AEGP_CompH* comp);
    AE_Err(AE_CALL* AEGP_GetLayerCurrentTime)(AEGP_LayerH layer, AEGP_LTimeMode mode, AE_Time* time);
} AEGP_LayerSuite11;

typedef struct AEGP_LayerSuite14 {
    // *layer is null when no single layer of the active composition is selected.
    AE_Err(AE_CALL* AEGP_GetActiveLayer)(AEGP_LayerH* layer);
    AE_Err(AE_CALL* AEGP_GetLayerObjectType)(AEGP_LayerH layer, AEGP_ObjectType* type);
} AEGP_LayerSuite14;

// ---------------------------------------------------------------------------------------------
#define kAEGPItemSuite "AEGP Item Suite"
#define kAEGPItemSuiteVersion10 10
#define kAEGPItemSuiteVersion13 13

typedef struct AEGP_ItemSuite10 {
    // *item is null when no item is active.
    AE_Err(AE_CALL* AEGP_GetActiveItem)(AEGP_ItemH* item);
    AE_Err(AE_CALL* AEGP_GetItemType)(AEGP_ItemH item, AEGP_ItemType* type);
    AE_Err(AE_CALL* AEGP_GetItemName)(AEGP_ItemH item, AE_char name[AEGP_MAX_NAME_SIZE]);
    AE_Err(AE_CALL* AEGP_GetItemCurrentTime)(AEGP_ItemH item, AE_Time* time);
} AEGP_ItemSuite10;

typedef struct AEGP_ItemSuite13 {
    // The viewer that last showed the item.
    AE_Err(AE_CALL* AEGP_GetItemMRUView)(AEGP_ItemH item, AEGP_ItemViewP* view);
    AE_Err(AE_CALL* AEGP_GetItemPixelAspectRatio)(AEGP_ItemH item, AE_Ratio* ratio);
} AEGP_ItemSuite13;

// ---------------------------------------------------------------------------------------------
#define kAEGPCompSuite "AEGP Comp Suite"
#define kAEGPCompSuiteVersion9 9
#define kAEGPCompSuiteVersion15 15

typedef struct AEGP_CompSuite9 {
    // *comp is null when the item is no composition.
    AE_Err(AE_CALL* AEGP_GetCompFromItem)(AEGP_ItemH item, AEGP_CompH* comp);
} AEGP_CompSuite9;

typedef struct AEGP_CompSuite15 {
    AE_Err(AE_CALL* AEGP_GetItemFromComp)(AEGP_CompH comp, AEGP_ItemH* item);
} AEGP_CompSuite15;

// ---------------------------------------------------------------------------------------------
#define kAEGPEffectSuite "AEGP Effect Suite"
#define kAEGPEffectSuiteVersion2 2
#define kAEGPEffectSuiteVersion3 3

typedef struct AEGP_EffectSuite2 {
    AE_Err(AE_CALL* AEGP_GetLayerNumEffects)(AEGP_LayerH layer, AE_long* count);
} AEGP_EffectSuite2;

typedef struct AEGP_EffectSuite3 {
    AE_Err(AE_CALL* AEGP_GetNumInstalledEffects)(AE_long* count);
    // previous 0 starts the walk.
    AE_Err(AE_CALL* AEGP_GetNextInstalledEffect)(AEGP_InstalledEffectKey previous, AEGP_InstalledEffectKey* next);
    AE_Err(AE_CALL* AEGP_GetEffectName)(AEGP_InstalledEffectKey key, AE_char name[AEGP_MAX_NAME_SIZE]);
    AE_Err(AE_CALL* AEGP_GetEffectCategory)(AEGP_InstalledEffectKey key, AE_char category[AEGP_MAX_NAME_SIZE]);
    // Adds the effect to the layer; the reference is the caller's to dispose.
    AE_Err(AE_CALL* AEGP_ApplyEffect)(AEGP_PluginID plugin_id, AEGP_LayerH layer, AEGP_InstalledEffectKey key,
                                      AEGP_EffectRefH* effect);
    AE_Err(AE_CALL* AEGP_DisposeEffect)(AEGP_EffectRefH effect);
} AEGP_EffectSuite3;

// ---------------------------------------------------------------------------------------------
#define kAEGPMemorySuite "AEGP Memory Suite"
#define kAEGPMemorySuiteVersion1 1

typedef struct AEGP_MemorySuite1 {
    // what names the block for the host's leak report.
    AE_Err(AE_CALL* AEGP_NewMemHandle)(AEGP_PluginID plugin_id, const AE_char* what, AE_u_long size, AEGP_MemFlag flags,
                                       AEGP_MemHandle* handle);
    AE_Err(AE_CALL* AEGP_LockMemHandle)(AEGP_MemHandle handle, void** data);
    AE_Err(AE_CALL* AEGP_UnlockMemHandle)(AEGP_MemHandle handle);
    AE_Err(AE_CALL* AEGP_FreeMemHandle)(AEGP_MemHandle handle);
    // The block's size in bytes, as made.
    AE_Err(AE_CALL* AEGP_GetMemHandleSize)(AEGP_MemHandle handle, AE_u_long* size);
} AEGP_MemorySuite1;

// ---------------------------------------------------------------------------------------------
#define kAEGPRenderOptionsSuite "AEGP Render Options Suite"
#define kAEGPRenderOptionsSuiteVersion3 3

typedef struct AEGP_RenderOptionsSuite3 {
    AE_Err(AE_CALL* AEGP_NewFromItem)(AEGP_PluginID plugin_id, AEGP_ItemH item, AEGP_RenderOptionsH* options);
    AE_Err(AE_CALL* AEGP_SetTime)(AEGP_RenderOptionsH options, AE_Time time);
    AE_Err(AE_CALL* AEGP_SetWorldType)(AEGP_RenderOptionsH options, AEGP_WorldType type);
    AE_Err(AE_CALL* AEGP_SetDownsampleFactor)(AEGP_RenderOptionsH options, AE_short x, AE_short y);
    AE_Err(AE_CALL* AEGP_Dispose)(AEGP_RenderOptionsH options);
} AEGP_RenderOptionsSuite3;

// ---------------------------------------------------------------------------------------------
#define kAEGPRenderSuite "AEGP Render Suite"
#define kAEGPRenderSuiteVersion3 3

typedef struct AEGP_RenderSuite3 {
    // cancel may be null. The receipt must be checked in.
    AE_Err(AE_CALL* AEGP_RenderAndCheckoutFrame)(AEGP_RenderOptionsH options, AEGP_RenderCancelFunc cancel,
                                                 void* refcon, AEGP_FrameReceiptH* receipt);
    // The world stays owned by the receipt.
    AE_Err(AE_CALL* AEGP_GetReceiptWorld)(AEGP_FrameReceiptH receipt, AEGP_WorldH* world);
    AE_Err(AE_CALL* AEGP_CheckinFrame)(AEGP_FrameReceiptH receipt);
} AEGP_RenderSuite3;

// ---------------------------------------------------------------------------------------------
#define kAEGPWorldSuite "AEGP World Suite"
#define kAEGPWorldSuiteVersion3 3

typedef struct AEGP_WorldSuite3 {
    AE_Err(AE_CALL* AEGP_FillOutPFEffectWorld)(AEGP_WorldH world, AE_EffectWorld* effect_world);
    // A new world the caller disposes.
    AE_Err(AE_CALL* AEGP_New)(AEGP_PluginID plugin_id, AEGP_WorldType type, AE_long width, AE_long height,
                              AEGP_WorldH* world);
    AE_Err(AE_CALL* AEGP_Dispose)(AEGP_WorldH world);
    AE_Err(AE_CALL* AEGP_GetRowBytes)(AEGP_WorldH world, AE_u_long* row_bytes);
    AE_Err(AE_CALL* AEGP_GetBaseAddr8)(AEGP_WorldH world, AE_Pixel8** pixels);
    AE_Err(AE_CALL* AEGP_GetBaseAddr16)(AEGP_WorldH world, AE_Pixel16** pixels);
    AE_Err(AE_CALL* AEGP_GetBaseAddr32)(AEGP_WorldH world, AE_Pixel32** pixels);
} AEGP_WorldSuite3;

// ---------------------------------------------------------------------------------------------
#define kPFColorSettingsSuite "PF Color Settings Suite"
#define kPFColorSettingsSuiteVersion3 3

typedef struct PF_ColorSettingsSuite3 {
    // True when the viewer shows frames through a colour-space transform.
    AE_Err(AE_CALL* PF_ViewHasColorTransform)(AEGP_ItemViewP view, AE_Boolean* has_transform);
    // The composition's working colour space; the caller disposes the profile.
    AE_Err(AE_CALL* PF_NewWorkingSpaceProfile)(AEGP_PluginID plugin_id, AEGP_CompH comp, AEGP_ColorProfileP* profile);
    // Writes source (in the working space) into destination as the viewer shows it.
    AE_Err(AE_CALL* PF_ConvertWorkingToView)(AEGP_ColorProfileP profile, AEGP_ItemViewP view,
                                             const AE_EffectWorld* source, AE_EffectWorld* destination);
    AE_Err(AE_CALL* PF_DisposeProfile)(AEGP_ColorProfileP profile);
} PF_ColorSettingsSuite3;

#ifdef __cplusplus
}
#endif
