// Frame capture (EffectsPopup::on_capture): the active composition's current frame through
// the host's render suites, the viewer's colour transform, the pixel conversion on the worker
// pool, the pixel aspect, then the clipboard, a save dialog or the capture folder.
//
// Every host object the capture makes has an owner (capture_host.h) declared after the
// suites it is released through, so an exception at any step (a host error, a dialog or an
// encoder failure) still releases everything, in the reverse order of making.

#include "plugin/core/capture.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "kdsdk/file_path.h"
#include "kdsdk/kd_exception.h"
#include "kdsdk/shell.h"
#include "kdsdk/text.h"
#include "kdsdk/thread_pool.h"
#include "kdsdk/timestamp.h"
#include "kdsdk/ui/bitmap.h"
#include "plugin/core/capture_host.h"
#include "plugin/core/capture_name.h"
#include "plugin/core/effects_popup.h"
#include "plugin/core/host_suite.h"
#include "plugin/core/pixel_convert.h"

namespace quorix {

namespace {

capture_clock& installed_clock() {
    static capture_clock clock;
    return clock;
}

std::string capture_timestamp() {
    if (const capture_clock& clock = installed_clock()) return kdsdk::format_timestamp(clock());
    return kdsdk::get_timestamp_string();
}

bool& pool_started() {
    static bool started = false;
    return started;
}

kdsdk::thread_pool& capture_pool() {
    pool_started() = true;
    return kdsdk::thread_pool::instance();
}

int bytes_per_channel(AEGP_WorldType type) { return type == AEGP_WorldType_8 ? 1 : type == AEGP_WorldType_16 ? 2 : 4; }

const char* depth_words(AEGP_ProjBitDepth depth) {
    return depth == AEGP_ProjBitDepth_8 ? "8 bits" : depth == AEGP_ProjBitDepth_16 ? "16 bits" : "32 bits";
}

// The suites of one capture, acquired together and released when it ends, after every host
// object made through them.
struct capture_suites {
    explicit capture_suites(const AE_BasicSuite* basic)
        : proj(basic, kAEGPProjSuite, kAEGPProjSuiteVersion8),
          layer(basic, kAEGPLayerSuite, kAEGPLayerSuiteVersion11),
          item(basic, kAEGPItemSuite, kAEGPItemSuiteVersion10),
          item13(basic, kAEGPItemSuite, kAEGPItemSuiteVersion13),
          comp(basic, kAEGPCompSuite, kAEGPCompSuiteVersion15),
          memory(basic, kAEGPMemorySuite, kAEGPMemorySuiteVersion1),
          utility(basic, kAEGPUtilitySuite, kAEGPUtilitySuiteVersion10),
          options(basic, kAEGPRenderOptionsSuite, kAEGPRenderOptionsSuiteVersion3),
          render(basic, kAEGPRenderSuite, kAEGPRenderSuiteVersion3),
          world(basic, kAEGPWorldSuite, kAEGPWorldSuiteVersion3),
          color(basic, kPFColorSettingsSuite, kPFColorSettingsSuiteVersion3) {}

    host_suite<AEGP_ProjSuite8> proj;
    host_suite<AEGP_LayerSuite11> layer;
    host_suite<AEGP_ItemSuite10> item;
    host_suite<AEGP_ItemSuite13> item13;
    host_suite<AEGP_CompSuite15> comp;
    host_suite<AEGP_MemorySuite1> memory;
    host_suite<AEGP_UtilitySuite10> utility;
    host_suite<AEGP_RenderOptionsSuite3> options;
    host_suite<AEGP_RenderSuite3> render;
    host_suite<AEGP_WorldSuite3> world;
    host_suite<PF_ColorSettingsSuite3> color;
};

// Project 0, or null when the host has none open.
AEGP_ProjectH open_project(const capture_suites& s) {
    AEGP_ProjectH project = nullptr;
    if (!s.proj->AEGP_GetProjectByIndex || s.proj->AEGP_GetProjectByIndex(0, &project) != AE_Err_NONE) return nullptr;
    return project;
}

// The text of a memory handle, up to its first zero byte and never beyond its size.
std::string handle_text(const capture_suites& s, AEGP_MemHandle handle) {
    AE_u_long size = 0;
    if (!handle || !s.memory->AEGP_GetMemHandleSize || s.memory->AEGP_GetMemHandleSize(handle, &size) != AE_Err_NONE)
        return {};
    host_mem_lock lock(*s.memory, handle);
    if (!lock.data()) return {};
    const char* text = static_cast<const char*>(lock.data());
    const std::size_t n = size > 1024 ? 1024 : size;
    std::size_t length = 0;
    while (length < n && text[length] != 0) ++length;
    return std::string(text, length);
}

// Without an open project the host's script engine is asked: "32", "16" or "8"; anything else
// leaves 32 bits.
AEGP_ProjBitDepth script_bit_depth(const capture_suites& s, AEGP_PluginID plugin_id) {
    AEGP_MemHandle made = nullptr;
    host_call(s.memory->AEGP_NewMemHandle, "AEGP_NewMemHandle", plugin_id, "bpcHandle", AE_u_long{32},
              AEGP_MemFlag_CLEAR, &made);
    const host_mem_handle bpc(made, s.memory->AEGP_FreeMemHandle);
    // The host writes a handle of its own into the result slot; the one made here is
    // still freed by its owner, and the host's by the second owner.
    AEGP_MemHandle result = made;
    const AE_Err err =
        s.utility->AEGP_ExecuteScript
            ? s.utility->AEGP_ExecuteScript(plugin_id, "app.project.bitsPerChannel", false, &result, nullptr)
            : AE_Err_MISSING_SUITE;
    const host_mem_handle answer(result != made ? result : nullptr, s.memory->AEGP_FreeMemHandle);
    if (err != AE_Err_NONE) return AEGP_ProjBitDepth_32;
    const std::string text = handle_text(s, result);
    return text == "16" ? AEGP_ProjBitDepth_16 : text == "8" ? AEGP_ProjBitDepth_8 : AEGP_ProjBitDepth_32;
}

AEGP_ProjBitDepth capture_bit_depth(const capture_suites& s, AEGP_PluginID plugin_id) {
    if (AEGP_ProjectH project = open_project(s)) {
        AEGP_ProjBitDepth depth = AEGP_ProjBitDepth_32;
        host_call(s.proj->AEGP_GetProjectBitDepth, "AEGP_GetProjectBitDepth", project, &depth);
        return depth == AEGP_ProjBitDepth_8 || depth == AEGP_ProjBitDepth_16 ? depth : AEGP_ProjBitDepth_32;
    }
    return script_bit_depth(s, plugin_id);
}

AE_EffectWorld world_pixels(const capture_suites& s, AEGP_WorldH world) {
    AE_EffectWorld pixels{};
    host_call(s.world->AEGP_FillOutPFEffectWorld, "AEGP_FillOutPFEffectWorld", world, &pixels);
    return pixels;
}

// The viewer's colour transform applied to the rendered pixels, into a scratch world that
// replaces them; alpha is copied back so that only the colours change. The scratch world is
// the caller's to keep for as long as the pixels are used.
void apply_view_transform(const capture_suites& s, AEGP_PluginID plugin_id, AEGP_CompH comp, AEGP_ItemViewP view,
                          AE_EffectWorld& pixels, host_world& scratch) {
    const AEGP_WorldType type = pixels.type;
    const std::size_t channel = static_cast<std::size_t>(bytes_per_channel(type));
    host_color_profile profile;
    {
        AEGP_ColorProfileP made = nullptr;
        host_call(s.color->PF_NewWorkingSpaceProfile, "PF_NewWorkingSpaceProfile", plugin_id, comp, &made);
        profile = host_color_profile(made, s.color->PF_DisposeProfile);
    }
    {
        AEGP_WorldH made = nullptr;
        host_call(s.world->AEGP_New, "AEGP_New", AEGP_PluginID{0}, type, pixels.width, pixels.height, &made);
        scratch = host_world(made, s.world->AEGP_Dispose);
    }
    AE_u_long row_bytes = 0;
    host_call(s.world->AEGP_GetRowBytes, "AEGP_GetRowBytes", scratch.get(), &row_bytes);
    void* base = nullptr;
    if (type == AEGP_WorldType_8) {
        AE_Pixel8* p = nullptr;
        host_call(s.world->AEGP_GetBaseAddr8, "AEGP_GetBaseAddr8", scratch.get(), &p);
        base = p;
    } else if (type == AEGP_WorldType_16) {
        AE_Pixel16* p = nullptr;
        host_call(s.world->AEGP_GetBaseAddr16, "AEGP_GetBaseAddr16", scratch.get(), &p);
        base = p;
    } else {
        AE_Pixel32* p = nullptr;
        host_call(s.world->AEGP_GetBaseAddr32, "AEGP_GetBaseAddr32", scratch.get(), &p);
        base = p;
    }
    const std::size_t pixel_row = static_cast<std::size_t>(pixels.width) * 4 * channel;
    if (!base || row_bytes < pixel_row) throw kd_exception("the host's scratch world has no room for the frame");
    AE_EffectWorld transformed{pixels.width, pixels.height, static_cast<AE_long>(row_bytes), base, type};

    // Each row as long as the shorter of the two row sizes: the scratch world's rows may be
    // longer than the rendered ones, and reading that much would run past the last row.
    const std::size_t source_rb = static_cast<std::size_t>(pixels.row_bytes);
    const std::size_t copy = source_rb < row_bytes ? source_rb : static_cast<std::size_t>(row_bytes);
    const auto* from = static_cast<const std::uint8_t*>(pixels.data);
    auto* to = static_cast<std::uint8_t*>(base);
    for (AE_long y = 0; y < pixels.height; ++y)
        std::memcpy(to + static_cast<std::size_t>(y) * row_bytes, from + static_cast<std::size_t>(y) * source_rb, copy);

    host_call(s.color->PF_ConvertWorkingToView, "PF_ConvertWorkingToView", profile.get(), view,
              static_cast<const AE_EffectWorld*>(&pixels), &transformed);
    profile.reset();

    for (AE_long y = 0; y < pixels.height; ++y) {
        const std::uint8_t* src = from + static_cast<std::size_t>(y) * source_rb;
        std::uint8_t* dst = to + static_cast<std::size_t>(y) * row_bytes;
        for (AE_long x = 0; x < pixels.width; ++x)
            std::memcpy(dst + static_cast<std::size_t>(x) * 4 * channel,
                        src + static_cast<std::size_t>(x) * 4 * channel, channel);
    }
    pixels = transformed;
}

// The width the composition's pixel aspect gives the frame, in single precision, truncated.
int aspect_width(int width, const AE_Ratio& ratio) {
    if (ratio.num <= 0 || ratio.den == 0) return width;
    const float w = static_cast<float>(width) * static_cast<float>(ratio.num) / static_cast<float>(ratio.den);
    if (!(w >= 1.0f) || w > 1.0e6f) throw kd_exception("unable to create a bitmap from the format converter");
    return static_cast<int>(w);
}

// The owner of the save dialogs: the host's main window, or none when the host cannot name it.
void* dialog_owner(const AE_BasicSuite* basic) {
    host_suite<AEGP_UtilitySuite11> utility(basic, kAEGPUtilitySuite, kAEGPUtilitySuiteVersion11);
    void* main = nullptr;
    if (!utility->AEGP_GetMainHWND || utility->AEGP_GetMainHWND(&main) != AE_Err_NONE) return nullptr;
    return main;
}

void save_frame(kdsdk::ui::bitmap& image, const kdsdk::file_path& path, int format) {
    if (!image.save_to_file(path, format)) throw kd_exception("unable to save the frame as " + path.to_string());
}

}  // namespace

void set_capture_clock(capture_clock clock) { installed_clock() = std::move(clock); }

void stop_capture_pool() {
    if (pool_started()) kdsdk::thread_pool::instance().stop();
}

void EffectsPopup::on_capture(const kdsdk::ui::event_info& info) {
    const int action = static_cast<int>(info.parameter);
    debug_trace(kdsdk::format("capture request %d", action));
    if (action == capture_request_rebuild) {
        rebuild_catalogue();
        return;
    }
    capture_frame(action);
}

void EffectsPopup::rebuild_catalogue() {
    std::vector<EffectEntry> effects;
    collect_effects(effects);
    trace_catalogue(effects);
    if (palette_) palette_->set_effects(effects);
    effects_ = std::move(effects);
}

void EffectsPopup::capture_frame(int action) {
    const capture_suites s(basic_);

    // The project the frame is named after: the open one, else the one the palette was last
    // shown for.
    AEGP_ProjectH project = open_project(s);
    if (!project) project = project_;

    AEGP_CompH comp = nullptr;
    AE_Time time{0, 1};
    const AEGP_LayerH layer = get_active_layer();
    if (layer) {
        host_call(s.layer->AEGP_GetLayerParentComp, "AEGP_GetLayerParentComp", layer, &comp);
        host_call(s.layer->AEGP_GetLayerCurrentTime, "AEGP_GetLayerCurrentTime", layer, AEGP_LTimeMode_CompTime, &time);
    } else {
        comp = get_active_comp();
    }
    if (!comp) {
        debug_trace("capture: no composition, nothing done");
        return;
    }
    AEGP_ItemH item = nullptr;
    host_call(s.comp->AEGP_GetItemFromComp, "AEGP_GetItemFromComp", comp, &item);
    if (!layer) host_call(s.item->AEGP_GetItemCurrentTime, "AEGP_GetItemCurrentTime", item, &time);

    const AEGP_ProjBitDepth depth = capture_bit_depth(s, plugin_id_);
    const AEGP_WorldType world_type = depth == AEGP_ProjBitDepth_8    ? AEGP_WorldType_8
                                      : depth == AEGP_ProjBitDepth_16 ? AEGP_WorldType_16
                                                                      : AEGP_WorldType_32;

    host_render_options options;
    {
        AEGP_RenderOptionsH made = nullptr;
        host_call(s.options->AEGP_NewFromItem, "AEGP_NewFromItem", plugin_id_, item, &made);
        options = host_render_options(made, s.options->AEGP_Dispose);
    }
    host_call(s.options->AEGP_SetTime, "AEGP_SetTime", options.get(), time);
    host_call(s.options->AEGP_SetWorldType, "AEGP_SetWorldType", options.get(), world_type);
    if (settings_.full_resolution)
        host_call(s.options->AEGP_SetDownsampleFactor, "AEGP_SetDownsampleFactor", options.get(), AE_short{1},
                  AE_short{1});
    host_frame_receipt receipt;
    {
        AEGP_FrameReceiptH made = nullptr;
        host_call(s.render->AEGP_RenderAndCheckoutFrame, "AEGP_RenderAndCheckoutFrame", options.get(),
                  static_cast<AEGP_RenderCancelFunc>(nullptr), static_cast<void*>(nullptr), &made);
        receipt = host_frame_receipt(made, s.render->AEGP_CheckinFrame);
    }
    AEGP_WorldH world = nullptr;
    host_call(s.render->AEGP_GetReceiptWorld, "AEGP_GetReceiptWorld", receipt.get(), &world);
    AE_EffectWorld pixels = world_pixels(s, world);
    // A failed render leaves an empty world: there is no frame to scale or save.
    if (pixels.width <= 0 || pixels.height <= 0 || !pixels.data) {
        debug_trace(kdsdk::format("capture %d: the render gave no pixels, nothing written", action));
        return;
    }
    // The world's own type says how its pixels are laid out, whatever was asked for.
    if (pixels.type != AEGP_WorldType_8 && pixels.type != AEGP_WorldType_16 && pixels.type != AEGP_WorldType_32)
        pixels.type = world_type;
    const std::size_t pixel_bytes = 4u * static_cast<std::size_t>(bytes_per_channel(pixels.type));
    if (pixels.row_bytes < 0 || static_cast<std::size_t>(pixels.row_bytes) < pixel_bytes * pixels.width)
        throw kd_exception("the host's frame has rows shorter than its width");

    host_world scratch;
    AEGP_ItemViewP view = nullptr;
    if (s.item13->AEGP_GetItemMRUView && s.item13->AEGP_GetItemMRUView(item, &view) != AE_Err_NONE) view = nullptr;
    AE_Boolean has_transform = false;
    if (view && s.color->PF_ViewHasColorTransform &&
        s.color->PF_ViewHasColorTransform(view, &has_transform) != AE_Err_NONE)
        has_transform = false;
    if (has_transform) apply_view_transform(s, plugin_id_, comp, view, pixels, scratch);

    kdsdk::ui::bitmap image;
    image.create({pixels.width, pixels.height}, 0);
    {
        const kdsdk::ui::pixel_lock lock = image.lock_pixels();
        if (lock.width != pixels.width || lock.height != pixels.height || lock.stride < 4u * lock.width) {
            image.unlock_pixels(lock);
            throw kd_exception("unable to lock the bitmap data");
        }
        frame_pixels frame;
        frame.data = static_cast<const std::uint8_t*>(pixels.data);
        frame.width = pixels.width;
        frame.height = pixels.height;
        frame.row_bytes = static_cast<std::size_t>(pixels.row_bytes);
        frame.bytes_per_channel = bytes_per_channel(pixels.type);
        convert_frame(frame, lock.data, lock.stride, capture_pool());
        image.unlock_pixels(lock);
    }
    // The host's pixels are not needed any more.
    scratch.reset();
    receipt.reset();
    options.reset();

    AE_Ratio aspect{1, 1};
    host_call(s.item13->AEGP_GetItemPixelAspectRatio, "AEGP_GetItemPixelAspectRatio", item, &aspect);
    const int width = aspect_width(pixels.width, aspect);
    if (width != pixels.width) image.scale_to({width, pixels.height});
    debug_trace(kdsdk::format("capture %d: %d x %d at %s, time %d/%u, %s", action, width, pixels.height,
                              depth_words(depth), static_cast<int>(time.value), static_cast<unsigned>(time.scale),
                              has_transform ? "as the viewer shows it" : "no viewer transform"));

    switch (action) {
    case capture_request_clipboard:
        if (!image.copy_to_clipboard()) throw kd_exception("unable to put the frame on the clipboard");
        debug_trace("capture: frame on the clipboard");
        break;
    case capture_request_jpg:
    case capture_request_png: {
        const bool png = action == capture_request_png;
        const std::vector<kdsdk::file_path> chosen = kdsdk::file_browser::file_dialog(
            dialog_owner(basic_), kdsdk::file_browser::save_dialog, png ? "Save to PNG" : "Save to JPG",
            {png ? kdsdk::file_filter{"PNG files (*.png)", "*.png"} : kdsdk::file_filter{"JPG files (*.jpg)", "*.jpg"}},
            0, "");
        if (chosen.empty()) {
            debug_trace("capture: save dialog cancelled, nothing written");
            break;
        }
        save_frame(image, chosen.front(), png ? 1 : 0);
        debug_trace("capture: saved " + chosen.front().to_string());
        break;
    }
    case capture_request_folder: {
        const std::string name = capture_file_name(get_project_name(project), get_comp_name(comp), capture_timestamp());
        const kdsdk::file_path path = free_capture_path(kdsdk::file_path(settings_.capture_folder), name);
        save_frame(image, path, 1);
        debug_trace("capture: saved " + path.to_string());
        break;
    }
    default: break;
    }
}

}  // namespace quorix
