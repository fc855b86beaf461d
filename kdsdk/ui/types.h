#pragma once
// The toolkit's small value types and enumerations. The enumeration numbers are fixed: they are
// stored in style tables, carried in event parameters and compared by callers.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace kdsdk {

// A rectangle: position and size. Widget rects are relative to the parent, in 96-DPI units.
struct ivec4 {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;

    constexpr ivec4() = default;
    constexpr ivec4(int x_, int y_, int w_, int h_) : x(x_), y(y_), w(w_), h(h_) {}
    friend constexpr bool operator==(const ivec4&, const ivec4&) = default;
};

// A colour, each component 0 to 1.
struct vec4 {
    float r = 0;
    float g = 0;
    float b = 0;
    float a = 0;

    constexpr vec4() = default;
    constexpr vec4(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}
    friend constexpr bool operator==(const vec4&, const vec4&) = default;
};

// A point, or a size (x the width, y the height).
template <typename T>
struct _vec2 {
    T x{};
    T y{};

    constexpr _vec2() = default;
    constexpr _vec2(T x_, T y_) : x(x_), y(y_) {}
    friend constexpr bool operator==(const _vec2&, const _vec2&) = default;
};

}  // namespace kdsdk

namespace kdsdk::ui {

enum font_weight : std::int32_t { font_weight_normal = 0, font_weight_light = 1, font_weight_bold = 2 };
enum font_style : std::int32_t { font_style_normal = 0, font_style_italic = 1 };
enum text_align : std::int32_t { text_align_left = 0, text_align_center = 1, text_align_right = 2 };
enum text_valign : std::int32_t { text_valign_center = 0, text_valign_top = 1, text_valign_bottom = 2 };
enum pen_style : std::int32_t { pen_style_solid = 0, pen_style_dotted = 1, pen_style_dashed = 2 };
enum draw_aliasing : std::int32_t { draw_aliased = 0, draw_antialiased = 1 };
enum scroll_type : std::int32_t { scroll_vertical = 0, scroll_horizontal = 1 };
enum anchor_type : std::int32_t { anchor_top = 0, anchor_bottom = 1, anchor_left = 2, anchor_right = 3 };
enum focus_cause : std::int32_t { focus_mouse = 0, focus_keyboard = 1, focus_program = 2 };
enum msg_button_type : std::int32_t {
    msg_buttons_ok = 0,
    msg_buttons_ok_cancel = 1,
    msg_buttons_yes_no = 2,
    msg_buttons_yes_cancel_no = 3,
};
enum cursor : std::int32_t {
    cursor_arrow = 0,
    cursor_cross = 1,
    cursor_size_we = 2,
    cursor_size_ns = 3,
    cursor_size_nwse = 4,
    cursor_ibeam = 5,
    cursor_hand = 6,
    cursor_size_nwse_2 = 7,
    cursor_size_nesw = 8,
};
inline constexpr int cursor_count = 9;

// 1 is never used.
enum event_state : std::int32_t { event_state_before = 0, event_state_done = 2 };
// Who caused an event; 1 unless a control says otherwise.
using event_agent = std::int32_t;
inline constexpr event_agent default_agent = 1;

// 0 JPEG (24-bit BGR), 1 PNG (32-bit BGRA); any other value means JPEG.
enum image_format : std::int32_t { image_format_jpeg = 0, image_format_png = 1 };

// Encoded image bytes in the program's data. The picture holds frame_count equal-height state
// images stacked top to bottom; scale is image pixels per logical unit.
struct image_stream {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::int32_t frame_count = 1;
    float scale = 1.0f;

    bool empty() const { return data == nullptr || size == 0; }
};

// One formatted range of a text for the drawer: range in UTF-16 code units; a colour of
// (0, 0, 0, 0) keeps the text colour.
struct text_full_format {
    font_weight weight = font_weight_normal;
    font_style style = font_style_normal;
    bool underline = false;
    std::string font_name;
    float size = 0;
    int range_start = 0;
    int range_length = 0;
    vec4 color;
};

// Points and sizes travel in the 64-bit event parameter with x in the low 32 bits and y in the
// high 32 bits. Both halves go through uint32 so a negative x cannot spill into y.
constexpr std::uint64_t pack_point(_vec2<int> p) {
    return static_cast<std::uint64_t>(static_cast<std::uint32_t>(p.x)) |
           (static_cast<std::uint64_t>(static_cast<std::uint32_t>(p.y)) << 32);
}
constexpr _vec2<int> unpack_point(std::uint64_t v) {
    return {static_cast<int>(static_cast<std::uint32_t>(v & 0xFFFFFFFFu)),
            static_cast<int>(static_cast<std::uint32_t>(v >> 32))};
}

// Doubles (the wheel distance) travel as their bit pattern.
inline std::uint64_t pack_double(double d) {
    std::uint64_t v;
    std::memcpy(&v, &d, sizeof v);
    return v;
}
inline double unpack_double(std::uint64_t v) {
    double d;
    std::memcpy(&d, &v, sizeof d);
    return d;
}

}  // namespace kdsdk::ui
