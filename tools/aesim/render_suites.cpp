/*
 * Answers the suite calls through which a plug-in reads times, views and pixel aspects, holds
 * memory blocks, renders frames, reads their pixels and converts colours. A call typically checks
 * its out pointer, opens with begin_call, resolves its handle and then writes its result.
 * Compositions come from the host's configuration, while objects made here live in the maps of
 * render_state, keyed by tokens from one counter. A frame goes from an item to render options,
 * from these to a receipt, from the receipt to a world and from the world to its pixels; checking
 * in the receipt ends both receipt and world. render_state::live tells what has not been given
 * back.
 */
#include "tools/aesim/render_suites.h"

#include <windows.h>

#include <cstring>
#include <optional>
#include <string>

#include "tools/aesim/frame_source.h"
#include "tools/aesim/host_services.h"
#include "tools/aesim/project_suites.h"
#include "tools/aesim/text.h"

namespace aesim {

namespace {

using services = std::optional<host_services>;

// Object tokens count up from here and view tokens from view_base, so the two ranges stay apart as
// long as there are fewer than 0xF70000 compositions.
constexpr std::uintptr_t object_base = 0x1000000;
// A view is not stored: its token is this base plus the composition's index, so composition 2 has
// the view 0x90002.
constexpr std::uintptr_t view_base = 0x90000;
// Bytes added to each row, so that row_bytes differs from width times pixel size: ten 8-bit pixels
// take 40 + 16 = 56 bytes in a rendered world and 40 + 64 = 104 in one from AEGP_New. Both
// paddings are multiples of 16, the largest pixel size, which make_world relies on for alignment.
constexpr std::size_t rendered_padding = 16;
constexpr std::size_t new_world_padding = 64;

// One counter serves every kind of object and only moves forward here. A token whose object is
// gone therefore misses its map, and a handle of one kind is not found among the objects of
// another.
std::uintptr_t new_token(render_state& r) { return object_base + r.next++; }
template <typename Handle>
std::uintptr_t token(Handle h) {
    return reinterpret_cast<std::uintptr_t>(h);
}
// The result is a number in the shape of a handle and points at nothing; it must go back through
// token and a lookup, never be dereferenced.
template <typename Handle>
Handle handle(std::uintptr_t t) {
    return reinterpret_cast<Handle>(t);
}

// A call on one of the objects the render suites made: recorded (or its configured error
// answered), then the object its handle names looked up by find (none: AE_Err_STRUCT); body
// does the rest and gives the answer.
template <typename Handle, typename Find, typename Body>
AE_Err on_object(const char* name, const std::string& detail, Handle object, Find find, Body body) {
    services h = begin_call(name, detail);
    if (!h) return AE_Err_GENERIC;
    auto* found = find(*h, object);
    // The body runs only for an object that exists. It may erase that object, as free_mem_handle
    // does, because found is not touched after the body returns.
    if (!found) return AE_Err_STRUCT;
    return body(*h, *found);
}

// Bytes for one channel, not for a pixel of four. An unknown type falls through to 4 here and to
// 32 in type_bits, so types from a plug-in have to pass known_type first.
int channel_bytes(AEGP_WorldType type) { return type == AEGP_WorldType_8 ? 1 : type == AEGP_WorldType_16 ? 2 : 4; }
int type_bits(AEGP_WorldType type) { return type == AEGP_WorldType_8 ? 8 : type == AEGP_WorldType_16 ? 16 : 32; }
bool known_type(AEGP_WorldType type) {
    return type == AEGP_WorldType_8 || type == AEGP_WorldType_16 || type == AEGP_WorldType_32;
}

// A world whose memory ends where an unreadable page begins.
std::unique_ptr<render_world> make_world(AEGP_WorldType type, int width, int height, std::size_t padding) {
    auto w = std::make_unique<render_world>();
    w->type = type;
    // An empty size gives a world without memory, which differs from the null pointer returned
    // when the allocation fails; render tests for both.
    if (width <= 0 || height <= 0) return w;
    w->width = width;
    w->height = height;
    w->row_bytes = static_cast<std::size_t>(width) * 4 * channel_bytes(type) + padding;
    const std::size_t bytes = w->row_bytes * height;
    SYSTEM_INFO info{};
    GetSystemInfo(&info);
    const std::size_t page = info.dwPageSize;
    // Rounds up to whole pages; the allocation then adds one more as the guard. With 4096-byte
    // pages, a rendered 8-bit world of 100 x 50 has rows of 416 bytes, 20800 in all, so usable is
    // 24576 and data starts 3776 bytes into the region.
    const std::size_t usable = (bytes + page - 1) / page * page;
    auto* region =
        static_cast<std::uint8_t*>(VirtualAlloc(nullptr, usable + page, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    if (!region) return nullptr;
    DWORD old = 0;
    // Any access to this last page faults, so a plug-in that runs past the last row is stopped at
    // the first byte instead of quietly reading on.
    VirtualProtect(region + usable, page, PAGE_NOACCESS, &old);
    // The start of the region is kept beside data because VirtualFree accepts only the address
    // VirtualAlloc returned.
    w->region = region;
    // Placing the pixels at the end of the usable pages makes their last byte touch the guard
    // page. The total is a multiple of the pixel size, so counting back from a page boundary still
    // leaves the pixels aligned.
    w->data = region + usable - bytes;
    std::memset(w->data, 0, bytes);
    return w;
}

// Stores the low bytes of value, which come first in memory on Windows: 0x8000 in two bytes is
// written as 00 80. For 32-bit worlds the value is the bit pattern of a float, not a number to
// convert.
void put_channel(std::uint8_t* at, int bytes, std::uint32_t value) {
    std::memcpy(at, &value, static_cast<std::size_t>(bytes));
}
std::uint32_t get_channel(const std::uint8_t* at, int bytes) {
    // Starting from zero clears the upper bytes that a one-byte or two-byte channel does not fill.
    std::uint32_t v = 0;
    std::memcpy(&v, at, static_cast<std::size_t>(bytes));
    return v;
}

// The frame of a composition at the options' time, type and downsample factor.
std::unique_ptr<render_world> render(host_services& h, const host_config::composition& comp,
                                     const render_state::options& o) {
    const int dx = o.downsample_x > 0 ? o.downsample_x : 1, dy = o.downsample_y > 0 ? o.downsample_y : 1;
    // The division drops the remainder: a width of 1920 at factor 7 gives 274 pixels, the last of
    // them sampled at 273 * 7 = 1911, still inside the composition.
    auto w = make_world(o.type, comp.width / dx, comp.height / dy, rendered_padding);
    // A factor larger than the composition gives a size of zero and a world without data; it is
    // returned as it is, since only a null pointer means failure.
    if (!w || !w->data) return w;
    std::optional<png_pixels> png;
    if (!comp.frame_png.empty()) {
        // The file is read again for each render, and its picture does not depend on the time. If
        // it can't be read, png stays empty and the loop below writes zeros.
        png = read_png(to_wide(comp.frame_png));
        if (!png) h.record("host", "render", "the frame file " + comp.frame_png + " cannot be read: a black frame");
    }
    const int bytes = channel_bytes(o.type);
    for (int y = 0; y < w->height; ++y) {
        std::uint8_t* row = w->data + static_cast<std::size_t>(y) * w->row_bytes;
        for (int x = 0; x < w->width; ++x) {
            // Downsampling takes the top left pixel of each dx by dy block and averages nothing:
            // at factor 2, pixel 3 shows source column 6.
            const int sx = x * dx, sy = y * dy;
            // These zeros, alpha included, are what remains for a pixel outside the picture or
            // when the file could not be read.
            std::array<std::uint32_t, 4> v{};
            if (!comp.frame_png.empty()) {
                if (png && sx < png->width && sy < png->height) {
                    const std::uint8_t* p = &png->rgba[(static_cast<std::size_t>(sy) * png->width + sx) * 4];
                    // The picture is stored as RGBA, while worlds hold alpha first.
                    const std::uint8_t argb[4] = {p[3], p[0], p[1], p[2]};
                    for (int c = 0; c < 4; ++c) {
                        if (o.type == AEGP_WorldType_8) {
                            v[c] = argb[c];
                        } else if (o.type == AEGP_WorldType_16) {
                            // Full scale in 16 bits is 32768, not 65535, and the 127 rounds to
                            // nearest: 255 becomes 32768 and 128 becomes 16448. The largest
                            // product is about 8.4 million, well within 32 bits.
                            v[c] = (argb[c] * 32768u + 127) / 255;
                        } else {
                            const float f = static_cast<float>(argb[c]) / 255.0f;
                            // The array holds integers, so the float is copied bit by bit; an
                            // assignment would cut it down to 0 or 1.
                            std::memcpy(&v[c], &f, 4);
                        }
                    }
                }
            } else {
                // The pattern is asked for at source coordinates, so a downsampled frame shows the
                // same points as the full one. Of the time only the value goes in, not the scale.
                v = pattern_pixel(sx, sy, o.time.value, o.type);
            }
            // The offset counts channels, then bytes: pixel 2, channel 1 of a 16-bit row is at (2
            // * 4 + 1) * 2 = 18.
            for (int c = 0; c < 4; ++c) put_channel(row + (static_cast<std::size_t>(x) * 4 + c) * bytes, bytes, v[c]);
        }
    }
    return w;
}

// -- times, viewers, pixel aspect
AE_Err AE_CALL get_layer_current_time(AEGP_LayerH layer, AEGP_LTimeMode mode, AE_Time* time) {
    // This test comes before begin_call, here and in the functions below, so a call with a null
    // out pointer is refused without being recorded.
    if (!time) return AE_Err_PARAMETER;
    // The mode changes only the text that is recorded.
    services h =
        begin_call("AEGP_GetLayerCurrentTime", mode == AEGP_LTimeMode_CompTime ? "composition time" : "layer time");
    if (!h) return AE_Err_GENERIC;
    const auto comp = composition_of_layer(h->config(), layer);
    if (!comp) return AE_Err_PARAMETER;
    // Layers start with their composition: both times are the composition's.
    *time = h->config().compositions[*comp].current_time;
    return AE_Err_NONE;
}

AE_Err AE_CALL get_item_current_time(AEGP_ItemH item, AE_Time* time) {
    if (!time) return AE_Err_PARAMETER;
    services h = begin_call("AEGP_GetItemCurrentTime");
    if (!h) return AE_Err_GENERIC;
    // A handle that stands for no composition is not an error here: it gets time 0/1, whereas
    // get_layer_current_time refuses such a layer.
    const auto comp = composition_of_item(h->config(), item);
    *time = comp ? h->config().compositions[*comp].current_time : AE_Time{0, 1};
    return AE_Err_NONE;
}

AE_Err AE_CALL get_item_mru_view(AEGP_ItemH item, AEGP_ItemViewP* view) {
    if (!view) return AE_Err_PARAMETER;
    services h = begin_call("AEGP_GetItemMRUView");
    if (!h) return AE_Err_GENERIC;
    const auto comp = composition_of_item(h->config(), item);
    // Answers the same for an item that is no composition and for a composition without a viewer.
    if (!comp || !h->config().compositions[*comp].viewer) return AE_Err_NOT_FOUND;
    *view = handle<AEGP_ItemViewP>(view_base + *comp);
    return AE_Err_NONE;
}

// Undoes the token made in get_item_mru_view, under the same condition that the composition has a
// viewer. The comparison with view_base must come first, as the unsigned subtraction would wrap
// for a smaller token.
std::optional<std::size_t> view_composition(const host_config& c, AEGP_ItemViewP view) {
    const std::uintptr_t v = token(view);
    if (v < view_base || v - view_base >= c.compositions.size() || !c.compositions[v - view_base].viewer)
        return std::nullopt;
    return v - view_base;
}

AE_Err AE_CALL get_item_pixel_aspect_ratio(AEGP_ItemH item, AE_Ratio* ratio) {
    if (!ratio) return AE_Err_PARAMETER;
    services h = begin_call("AEGP_GetItemPixelAspectRatio");
    if (!h) return AE_Err_GENERIC;
    // As with the time, an item that is no composition gets a default, square pixels of 1/1, and
    // no error.
    const auto comp = composition_of_item(h->config(), item);
    *ratio = comp ? h->config().compositions[*comp].pixel_aspect : AE_Ratio{1, 1};
    return AE_Err_NONE;
}

// -- memory
AE_Err AE_CALL new_mem_handle(AEGP_PluginID, const AE_char* what, AE_u_long size, AEGP_MemFlag flags,
                              AEGP_MemHandle* out) {
    if (!out || !what) return AE_Err_PARAMETER;
    services h = begin_call("AEGP_NewMemHandle", std::string("\"") + what + "\", " + std::to_string(size) + " bytes");
    if (!h) return AE_Err_GENERIC;
    // The limit is 64 MiB, and a block of exactly that size is still made. Size 0 is accepted too;
    // locking such a block gives a null address.
    if (size > (64u << 20)) return AE_Err_ALLOC;
    render_state& r = h->render();
    const std::uintptr_t t = new_token(r);
    // Blocks the plug-in does not ask to clear hold what a reused block would: not zeros.
    r.memory[t] = {what, std::vector<std::uint8_t>(size, (flags & AEGP_MemFlag_CLEAR) ? 0 : 0xCD), 0};
    *out = handle<AEGP_MemHandle>(t);
    return AE_Err_NONE;
}

// The null for an unknown token is what on_object turns into AE_Err_STRUCT.
render_state::memory_block* find_block(host_services& h, AEGP_MemHandle m) {
    auto it = h.render().memory.find(token(m));
    return it == h.render().memory.end() ? nullptr : &it->second;
}

AE_Err AE_CALL lock_mem_handle(AEGP_MemHandle m, void** data) {
    if (!data) return AE_Err_PARAMETER;
    return on_object("AEGP_LockMemHandle", {}, m, find_block, [&](host_services&, render_state::memory_block& b) {
        // Locks are counted, so two locks need two unlocks. Locking an empty block counts as well,
        // although the address is null.
        ++b.locks;
        *data = b.bytes.empty() ? nullptr : b.bytes.data();
        return AE_Err_NONE;
    });
}

AE_Err AE_CALL unlock_mem_handle(AEGP_MemHandle m) {
    return on_object("AEGP_UnlockMemHandle", {}, m, find_block, [](host_services&, render_state::memory_block& b) {
        // An unlock without a lock is refused, which keeps the count from dropping below zero.
        if (b.locks == 0) return AE_Err_STRUCT;
        --b.locks;
        return AE_Err_NONE;
    });
}

AE_Err AE_CALL free_mem_handle(AEGP_MemHandle m) {
    return on_object("AEGP_FreeMemHandle", {}, m, find_block, [&](host_services& h, render_state::memory_block& b) {
        // Freeing a locked block is noted but still succeeds. The note has to come before the
        // erase, which destroys b and its name.
        if (b.locks != 0) h.record("host", "memory", "\"" + b.what + "\" freed while locked");
        h.render().memory.erase(token(m));
        return AE_Err_NONE;
    });
}

AE_Err AE_CALL get_mem_handle_size(AEGP_MemHandle m, AE_u_long* size) {
    if (!size) return AE_Err_PARAMETER;
    return on_object("AEGP_GetMemHandleSize", {}, m, find_block, [&](host_services&, render_state::memory_block& b) {
        *size = static_cast<AE_u_long>(b.bytes.size());
        return AE_Err_NONE;
    });
}

// -- render options
render_state::options* find_options(host_services& h, AEGP_RenderOptionsH o) {
    auto it = h.render().render_options.find(token(o));
    return it == h.render().render_options.end() ? nullptr : &it->second;
}

AE_Err AE_CALL new_from_item(AEGP_PluginID, AEGP_ItemH item, AEGP_RenderOptionsH* out) {
    if (!out) return AE_Err_PARAMETER;
    services h = begin_call("AEGP_NewFromItem");
    if (!h) return AE_Err_GENERIC;
    const host_config& c = h->config();
    const auto comp = composition_of_item(c, item);
    if (!comp) return AE_Err_PARAMETER;
    // The options are a snapshot of the composition's time and of the project's depth; the setters
    // below change this copy, never the configuration.
    render_state::options o;
    o.composition = *comp;
    o.time = c.compositions[*comp].current_time;
    // Any depth other than 32 or 16 is treated as 8 bits.
    o.type = c.bits_per_channel == 32   ? AEGP_WorldType_32
             : c.bits_per_channel == 16 ? AEGP_WorldType_16
                                        : AEGP_WorldType_8;
    o.downsample_x = o.downsample_y = c.compositions[*comp].downsample > 0 ? c.compositions[*comp].downsample : 1;
    render_state& r = h->render();
    const std::uintptr_t t = new_token(r);
    r.render_options[t] = o;
    *out = handle<AEGP_RenderOptionsH>(t);
    return AE_Err_NONE;
}

AE_Err AE_CALL set_time(AEGP_RenderOptionsH o, AE_Time time) {
    const std::string detail = std::to_string(time.value) + "/" + std::to_string(time.scale);
    return on_object("AEGP_SetTime", detail, o, find_options, [&](host_services&, render_state::options& opt) {
        // A time is value over scale, so a zero scale has no meaning; the options keep their
        // former time. The refused value has already been recorded by then.
        if (time.scale == 0) return AE_Err_PARAMETER;
        opt.time = time;
        return AE_Err_NONE;
    });
}

AE_Err AE_CALL set_world_type(AEGP_RenderOptionsH o, AEGP_WorldType type) {
    const std::string detail = "type " + std::to_string(type);
    return on_object("AEGP_SetWorldType", detail, o, find_options, [&](host_services&, render_state::options& opt) {
        // Refusing other types here lets render use opt.type without checking it again.
        if (!known_type(type)) return AE_Err_PARAMETER;
        opt.type = type;
        return AE_Err_NONE;
    });
}

AE_Err AE_CALL set_downsample_factor(AEGP_RenderOptionsH o, AE_short x, AE_short y) {
    const std::string detail = std::to_string(x) + " x " + std::to_string(y);
    return on_object("AEGP_SetDownsampleFactor", detail, o, find_options,
                     [&](host_services&, render_state::options& opt) {
                         // Both factors are checked before either is stored, so a refused call
                         // leaves the pair as it was.
                         if (x < 1 || y < 1) return AE_Err_PARAMETER;
                         opt.downsample_x = x;
                         opt.downsample_y = y;
                         return AE_Err_NONE;
                     });
}

AE_Err AE_CALL dispose_options(AEGP_RenderOptionsH o) {
    services h = begin_call("AEGP_Dispose (render options)");
    if (!h) return AE_Err_GENERIC;
    // The erase itself tells whether the options existed, so no lookup is needed and a second
    // dispose gets the error. Receipts already rendered stay valid, as they keep no link to their
    // options.
    return h->render().render_options.erase(token(o)) ? AE_Err_NONE : AE_Err_STRUCT;
}

// -- render
AE_Err AE_CALL render_and_checkout(AEGP_RenderOptionsH o, AEGP_RenderCancelFunc, void*, AEGP_FrameReceiptH* out) {
    if (!out) return AE_Err_PARAMETER;
    // The cancel function and its argument are not used: a render runs to its end once started.
    return on_object(
        "AEGP_RenderAndCheckoutFrame", {}, o, find_options, [&](host_services& h, render_state::options& opt) {
            const host_config::composition& comp = h.config().compositions[opt.composition];
            std::unique_ptr<render_world> w = render(h, comp, opt);
            // Null means that the memory could not be had; a frame of size zero passes and gets a
            // receipt like any other.
            if (!w) return AE_Err_ALLOC;
            // Marks the world as belonging to its receipt: dispose_world refuses it and live does
            // not count it.
            w->from_receipt = true;
            h.record("host", "render",
                     "\"" + comp.name + "\" " + std::to_string(w->width) + " x " + std::to_string(w->height) + ", " +
                         std::to_string(type_bits(opt.type)) + " bits, time " + std::to_string(opt.time.value) + "/" +
                         std::to_string(opt.time.scale) + ", downsample " + std::to_string(opt.downsample_x) + " x " +
                         std::to_string(opt.downsample_y));
            render_state& r = h.render();
            // World and receipt get separate tokens, the receipt's entry holding the world's. With
            // the counter at 5 the world is 0x1000005 and the receipt 0x1000006.
            const std::uintptr_t world = new_token(r);
            r.worlds[world] = std::move(w);
            const std::uintptr_t receipt = new_token(r);
            r.receipts[receipt] = world;
            *out = handle<AEGP_FrameReceiptH>(receipt);
            return AE_Err_NONE;
        });
}

AE_Err AE_CALL get_receipt_world(AEGP_FrameReceiptH receipt, AEGP_WorldH* world) {
    if (!world) return AE_Err_PARAMETER;
    services h = begin_call("AEGP_GetReceiptWorld");
    if (!h) return AE_Err_GENERIC;
    // Asking again gives the same world handle; the receipt goes on owning the world.
    auto it = h->render().receipts.find(token(receipt));
    if (it == h->render().receipts.end()) return AE_Err_STRUCT;
    *world = handle<AEGP_WorldH>(it->second);
    return AE_Err_NONE;
}

AE_Err AE_CALL checkin_frame(AEGP_FrameReceiptH receipt) {
    services h = begin_call("AEGP_CheckinFrame");
    if (!h) return AE_Err_GENERIC;
    render_state& r = h->render();
    auto it = r.receipts.find(token(receipt));
    if (it == r.receipts.end()) return AE_Err_STRUCT;
    // The world must go first, because its token is read from the receipt's entry. Handles to it
    // that the plug-in still holds then fail in find_world.
    r.worlds.erase(it->second);
    r.receipts.erase(it);
    return AE_Err_NONE;
}

// -- worlds
render_world* find_world(host_services& h, AEGP_WorldH w) {
    auto it = h.render().worlds.find(token(w));
    return it == h.render().worlds.end() ? nullptr : it->second.get();
}

AE_Err AE_CALL fill_out_effect_world(AEGP_WorldH world, AE_EffectWorld* out) {
    if (!out) return AE_Err_PARAMETER;
    // Describes the world without copying pixels: data points into the world's own memory and is
    // good only until the world is disposed of or its receipt checked in.
    return on_object("AEGP_FillOutPFEffectWorld", {}, world, find_world, [&](host_services&, render_world& w) {
        *out = {w.width, w.height, static_cast<AE_long>(w.row_bytes), w.data, w.type};
        return AE_Err_NONE;
    });
}

AE_Err AE_CALL new_world(AEGP_PluginID, AEGP_WorldType type, AE_long width, AE_long height, AEGP_WorldH* out) {
    if (!out) return AE_Err_PARAMETER;
    services h = begin_call("AEGP_New",
                            std::to_string(width) + " x " + std::to_string(height) + ", type " + std::to_string(type));
    if (!h) return AE_Err_GENERIC;
    // The bounds keep sizes manageable: the longest row, 30000 pixels of 16 bytes plus padding, is
    // 480064 bytes. They also rule out the world without memory that make_world gives for an empty
    // size.
    if (!known_type(type) || width <= 0 || height <= 0 || width > 30000 || height > 30000) return AE_Err_PARAMETER;
    std::unique_ptr<render_world> w = make_world(type, width, height, new_world_padding);
    if (!w) return AE_Err_ALLOC;
    render_state& r = h->render();
    const std::uintptr_t t = new_token(r);
    r.worlds[t] = std::move(w);
    *out = handle<AEGP_WorldH>(t);
    return AE_Err_NONE;
}

AE_Err AE_CALL dispose_world(AEGP_WorldH world) {
    return on_object("AEGP_Dispose (world)", {}, world, find_world, [&](host_services& h, render_world& w) {
        // A rendered frame's world goes with its receipt.
        if (w.from_receipt) return AE_Err_STRUCT;
        // This destroys w and releases its pixels, so nothing may use w afterwards.
        h.render().worlds.erase(token(world));
        return AE_Err_NONE;
    });
}

AE_Err AE_CALL get_row_bytes(AEGP_WorldH world, AE_u_long* row_bytes) {
    if (!row_bytes) return AE_Err_PARAMETER;
    return on_object("AEGP_GetRowBytes", {}, world, find_world, [&](host_services&, render_world& w) {
        *row_bytes = static_cast<AE_u_long>(w.row_bytes);
        return AE_Err_NONE;
    });
}

// Shared by the three address functions, each fixing a pixel layout and the one world type that
// has it. Rows must be stepped by AEGP_GetRowBytes, not by width, because of the padding.
template <typename Pixel, AEGP_WorldType Type>
AE_Err base_address(const char* name, AEGP_WorldH world, Pixel** out) {
    if (!out) return AE_Err_PARAMETER;
    return on_object(name, {}, world, find_world, [&](host_services&, render_world& w) {
        // Asking for 8-bit pixels of a 16-bit world is an error, not a pointer with the wrong
        // layout.
        if (w.type != Type) return AE_Err_PARAMETER;
        *out = reinterpret_cast<Pixel*>(w.data);
        return AE_Err_NONE;
    });
}

AE_Err AE_CALL get_base_addr8(AEGP_WorldH w, AE_Pixel8** p) {
    return base_address<AE_Pixel8, AEGP_WorldType_8>("AEGP_GetBaseAddr8", w, p);
}
AE_Err AE_CALL get_base_addr16(AEGP_WorldH w, AE_Pixel16** p) {
    return base_address<AE_Pixel16, AEGP_WorldType_16>("AEGP_GetBaseAddr16", w, p);
}
AE_Err AE_CALL get_base_addr32(AEGP_WorldH w, AE_Pixel32** p) {
    return base_address<AE_Pixel32, AEGP_WorldType_32>("AEGP_GetBaseAddr32", w, p);
}

// -- colour settings
AE_Err AE_CALL view_has_color_transform(AEGP_ItemViewP view, AE_Boolean* has) {
    if (!has) return AE_Err_PARAMETER;
    services h = begin_call("PF_ViewHasColorTransform");
    if (!h) return AE_Err_GENERIC;
    const auto comp = view_composition(h->config(), view);
    if (!comp) return AE_Err_STRUCT;
    *has = h->config().compositions[*comp].color_transform ? 1 : 0;
    return AE_Err_NONE;
}

AE_Err AE_CALL new_working_space_profile(AEGP_PluginID, AEGP_CompH comp, AEGP_ColorProfileP* out) {
    if (!out) return AE_Err_PARAMETER;
    services h = begin_call("PF_NewWorkingSpaceProfile");
    if (!h) return AE_Err_GENERIC;
    const auto at = composition_of_comp(h->config(), comp);
    if (!at) return AE_Err_STRUCT;
    render_state& r = h->render();
    const std::uintptr_t t = new_token(r);
    // A profile is no more than the index of its composition.
    r.profiles[t] = *at;
    *out = handle<AEGP_ColorProfileP>(t);
    return AE_Err_NONE;
}

AE_Err AE_CALL convert_working_to_view(AEGP_ColorProfileP profile, AEGP_ItemViewP view, const AE_EffectWorld* src,
                                       AE_EffectWorld* dst) {
    if (!src || !dst) return AE_Err_PARAMETER;
    services h = begin_call("PF_ConvertWorkingToView");
    if (!h) return AE_Err_GENERIC;
    // The profile and the view only have to exist; neither changes how the pixels are converted
    // below.
    if (!h->render().profiles.count(token(profile)) || !view_composition(h->config(), view)) return AE_Err_STRUCT;
    // Type and size must match, but row lengths may differ, since each side is stepped by its own
    // row_bytes.
    if (src->type != dst->type || !known_type(src->type) || src->width != dst->width || src->height != dst->height ||
        !src->data || !dst->data)
        return AE_Err_PARAMETER;
    const int bytes = channel_bytes(src->type);
    for (AE_long y = 0; y < src->height; ++y) {
        const auto* s = static_cast<const std::uint8_t*>(src->data) + static_cast<std::size_t>(y) * src->row_bytes;
        auto* d = static_cast<std::uint8_t*>(dst->data) + static_cast<std::size_t>(y) * dst->row_bytes;
        // Walks channels, not pixels, and i % 4 tells which one: i = 6 is channel 2, green, of
        // pixel 1, as alpha is channel 0. Each channel is read before it is written, so source and
        // destination may be the same world.
        for (AE_long i = 0; i < src->width * 4; ++i)
            put_channel(d + i * bytes, bytes,
                        view_transform_channel(get_channel(s + i * bytes, bytes), static_cast<int>(i % 4), src->type));
    }
    return AE_Err_NONE;
}

AE_Err AE_CALL dispose_profile(AEGP_ColorProfileP profile) {
    services h = begin_call("PF_DisposeProfile");
    if (!h) return AE_Err_GENERIC;
    return h->render().profiles.erase(token(profile)) ? AE_Err_NONE : AE_Err_STRUCT;
}

}  // namespace

AEGP_MemHandle script_result(host_services& h, const std::string& script) {
    // Just this exact text is answered; any other script gets a null handle.
    if (script != "app.project.bitsPerChannel") return nullptr;
    // A configured script answer is passed on as it stands, so it can differ from the depth that
    // new_from_item uses.
    const host_config& c = h.config();
    const std::string answer =
        c.bits_per_channel_script ? *c.bits_per_channel_script : std::to_string(c.bits_per_channel);
    render_state& r = h.render();
    const std::uintptr_t t = new_token(r);
    std::vector<std::uint8_t> bytes(answer.begin(), answer.end());
    // The closing zero lets the plug-in read the block as a C string; it counts in the size, so
    // "16" takes 3 bytes.
    bytes.push_back(0);
    // Stored like a block from new_mem_handle, so the same lock, unlock and free calls work on it;
    // until it is freed it shows in live as a memory handle.
    r.memory[t] = {"script result", std::move(bytes), 0};
    h.record("host", "script", "app.project.bitsPerChannel -> \"" + answer + "\"");
    return handle<AEGP_MemHandle>(t);
}

render_world::~render_world() {
    // A world of empty size has no region. MEM_RELEASE requires a size of 0 and gives back the
    // whole reservation, guard page included.
    if (region) VirtualFree(region, 0, MEM_RELEASE);
}

std::map<std::string, int> render_state::live() const {
    std::map<std::string, int> out;
    auto add = [&](const char* kind, std::size_t n) {
        // Kinds with nothing outstanding are left out, so an empty map means that everything was
        // given back.
        if (n) out[kind] = static_cast<int>(n);
    };
    add("render options", render_options.size());
    add("frame receipt", receipts.size());
    std::size_t made = 0;
    // Worlds of receipts are skipped, as the receipt already stands for them; otherwise one frame
    // not checked in would count twice.
    for (const auto& [t, w] : worlds) made += w->from_receipt ? 0 : 1;
    add("world", made);
    add("colour profile", profiles.size());
    add("memory handle", memory.size());
    std::size_t locks = 0;
    // Adds up the locks of all blocks: one locked twice and another once give 3. A block freed
    // while locked takes its locks with it.
    for (const auto& [t, b] : memory) locks += static_cast<std::size_t>(b.locks);
    add("memory lock", locks);
    return out;
}

// Sets only the entries implemented here and leaves the rest of each table alone. That matters for
// layer11 and item10, whose types fill_project_suites takes as well: neither function should clear
// a table the other has filled.
void fill_render_suites(AEGP_LayerSuite11& layer11, AEGP_ItemSuite10& item10, AEGP_ItemSuite13& item13,
                        AEGP_MemorySuite1& memory1, AEGP_RenderOptionsSuite3& options3, AEGP_RenderSuite3& render3,
                        AEGP_WorldSuite3& world3, PF_ColorSettingsSuite3& color3) {
    layer11.AEGP_GetLayerCurrentTime = &get_layer_current_time;
    item10.AEGP_GetItemCurrentTime = &get_item_current_time;
    item13.AEGP_GetItemMRUView = &get_item_mru_view;
    item13.AEGP_GetItemPixelAspectRatio = &get_item_pixel_aspect_ratio;
    memory1.AEGP_NewMemHandle = &new_mem_handle;
    memory1.AEGP_LockMemHandle = &lock_mem_handle;
    memory1.AEGP_UnlockMemHandle = &unlock_mem_handle;
    memory1.AEGP_FreeMemHandle = &free_mem_handle;
    memory1.AEGP_GetMemHandleSize = &get_mem_handle_size;
    options3.AEGP_NewFromItem = &new_from_item;
    options3.AEGP_SetTime = &set_time;
    options3.AEGP_SetWorldType = &set_world_type;
    options3.AEGP_SetDownsampleFactor = &set_downsample_factor;
    options3.AEGP_Dispose = &dispose_options;
    render3.AEGP_RenderAndCheckoutFrame = &render_and_checkout;
    render3.AEGP_GetReceiptWorld = &get_receipt_world;
    render3.AEGP_CheckinFrame = &checkin_frame;
    world3.AEGP_FillOutPFEffectWorld = &fill_out_effect_world;
    world3.AEGP_New = &new_world;
    world3.AEGP_Dispose = &dispose_world;
    world3.AEGP_GetRowBytes = &get_row_bytes;
    world3.AEGP_GetBaseAddr8 = &get_base_addr8;
    world3.AEGP_GetBaseAddr16 = &get_base_addr16;
    world3.AEGP_GetBaseAddr32 = &get_base_addr32;
    color3.PF_ViewHasColorTransform = &view_has_color_transform;
    color3.PF_NewWorkingSpaceProfile = &new_working_space_profile;
    color3.PF_ConvertWorkingToView = &convert_working_to_view;
    color3.PF_DisposeProfile = &dispose_profile;
}

}  // namespace aesim
