#pragma once
// The suite functions of a render (render_suites.cpp): the current times of compositions and
// layers, viewers and pixel aspect, memory handles, the answer of the one script the host
// answers ("app.project.bitsPerChannel"), render options, rendering and checking frames out, worlds
// and the viewers' colour transform.
//
// A render gives a world of the options' type (8, 16 or 32 bits; new options start with the
// project's depth), the composition's size divided by the downsample factor, filled from its
// PNG or its pattern (frame_source.h). Worlds have the host's row padding: a rendered world's
// rows are 16 bytes longer than its pixels, a world made with AEGP_New 64 bytes longer; each
// world's memory ends at a page that cannot be read, so a plug-in reading past its last row
// faults instead of reading what happens to lie there.
//
// Every object made is counted until it is released, so a test sees anything left behind
// (host::live_objects; the host's quit records them as unreleased).

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "plugin/host/ae_suites.h"

namespace aesim {

struct render_world {
    AEGP_WorldType type = AEGP_WorldType_8;
    int width = 0;
    int height = 0;
    std::size_t row_bytes = 0;
    std::uint8_t* data = nullptr;  // null for an empty world
    void* region = nullptr;        // the pages holding data, the unreadable one last
    bool from_receipt = false;     // owned by a receipt, not disposable by the plug-in
    render_world() = default;
    render_world(const render_world&) = delete;
    render_world& operator=(const render_world&) = delete;
    ~render_world();
};

struct render_state {
    struct options {
        std::size_t composition = 0;
        AE_Time time{0, 1};
        AEGP_WorldType type = AEGP_WorldType_8;
        int downsample_x = 1;
        int downsample_y = 1;
    };
    struct memory_block {
        std::string what;
        std::vector<std::uint8_t> bytes;
        int locks = 0;
    };

    std::map<std::uintptr_t, options> render_options;
    std::map<std::uintptr_t, std::uintptr_t> receipts;  // receipt -> its world
    std::map<std::uintptr_t, std::unique_ptr<render_world>> worlds;
    std::map<std::uintptr_t, std::size_t> profiles;  // profile -> composition
    std::map<std::uintptr_t, memory_block> memory;
    std::uintptr_t next = 1;

    // Objects not yet released, by kind: "render options", "frame receipt", "world",
    // "colour profile", "memory handle", "memory lock".
    std::map<std::string, int> live() const;
};

class host_services;

// The result the host hands back for a script the plug-in ran: for "app.project.bitsPerChannel"
// a new memory handle (counted like the others) holding the answer as zero-terminated text
// (host_config::bits_per_channel_script, else the project's depth); null for any other script.
AEGP_MemHandle script_result(host_services& h, const std::string& script);

void fill_render_suites(AEGP_LayerSuite11& layer11, AEGP_ItemSuite10& item10, AEGP_ItemSuite13& item13,
                        AEGP_MemorySuite1& memory1, AEGP_RenderOptionsSuite3& options3, AEGP_RenderSuite3& render3,
                        AEGP_WorldSuite3& world3, PF_ColorSettingsSuite3& color3);

}  // namespace aesim
