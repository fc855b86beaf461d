/*
 * Draws widgets with Direct2D and DirectWrite, either into a window or into a WIC bitmap. Each
 * constructor stores a make_target_ closure, so after a lost device the target, brushes and shadow
 * stops can be built again from the remembered colours. The setters keep state that the drawing
 * calls read later. start_draw and end_draw nest with the widget tree: the outermost pair opens
 * and closes the pass, and each level moves the origin and narrows the clip. A target lost during
 * a pass is replaced once that pass has ended.
 */
#include "kdsdk/ui/win32/native_drawer_win32.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "kdsdk/kd_exception.h"
#include "kdsdk/text.h"
#include "kdsdk/ui/native_bitmap.h"
#include "kdsdk/ui/widget.h"

namespace kdsdk::ui::win32 {

namespace {

D2D1_COLOR_F colour_of(const vec4& c) { return D2D1_COLOR_F{c.r, c.g, c.b, c.a}; }

D2D1_RECT_F rect_f(float l, float t, float r, float b) { return D2D1_RECT_F{l, t, r, b}; }

D2D1_RECT_F rect_of(const ivec4& r) {
    // Direct2D wants edges, not sizes: x 10 with w 5 becomes left 10 and right 15.
    return rect_f(static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.x + r.w),
                  static_cast<float>(r.y + r.h));
}

D2D1_POINT_2F point(float x, float y) { return D2D1_POINT_2F{x, y}; }

D2D1_MATRIX_3X2_F translation(float dx, float dy) {
    // Starts from all zeros, so only the diagonal and the offset need filling; translation(0, 0)
    // is the identity.
    D2D1_MATRIX_3X2_F m{};
    m._11 = 1;
    m._22 = 1;
    m._31 = dx;
    m._32 = dy;
    return m;
}

DWRITE_FONT_WEIGHT weight_of(font_weight w) {
    switch (w) {
    case font_weight_light: return DWRITE_FONT_WEIGHT_LIGHT;
    case font_weight_bold: return DWRITE_FONT_WEIGHT_BOLD;
    default: return DWRITE_FONT_WEIGHT_NORMAL;
    }
}

DWRITE_FONT_STYLE style_of(font_style s) {
    return s == font_style_italic ? DWRITE_FONT_STYLE_ITALIC : DWRITE_FONT_STYLE_NORMAL;
}

// Text ranges count UTF-16 units, as wchar_t does here.
DWRITE_TEXT_RANGE range_of(const text_full_format& f) {
    // A negative start or length would turn into a huge unsigned number, so it becomes 0.
    return DWRITE_TEXT_RANGE{static_cast<UINT32>(std::max(f.range_start, 0)),
                             static_cast<UINT32>(std::max(f.range_length, 0))};
}

bool is_clear(const vec4& c) { return c.r == 0 && c.g == 0 && c.b == 0 && c.a == 0; }

void check(HRESULT hr, const char* message) {
    if (FAILED(hr)) throw kd_exception(message);
}

D2D1_RENDER_TARGET_PROPERTIES default_target_properties() {
    D2D1_RENDER_TARGET_PROPERTIES p{};
    p.type = D2D1_RENDER_TARGET_TYPE_DEFAULT;
    p.pixelFormat = D2D1_PIXEL_FORMAT{DXGI_FORMAT_UNKNOWN, D2D1_ALPHA_MODE_UNKNOWN};
    // A DPI of 0 asks for the default, and the unknown pixel format lets Direct2D choose one. The
    // bitmap constructor replaces the format with its own.
    p.dpiX = 0;
    p.dpiY = 0;
    p.usage = D2D1_RENDER_TARGET_USAGE_NONE;
    p.minLevel = D2D1_FEATURE_LEVEL_DEFAULT;
    return p;
}

}  // namespace

win32_drawer::win32_drawer(HWND hwnd) : hwnd_(hwnd) {
    make_target_ = [this, hwnd](ID2D1Factory& factory, com_ptr<ID2D1RenderTarget>& out) {
        // The client size is read inside the closure, so a target built again later gets the
        // window's current size, not that of construction. The closure captures this, which ties
        // it to this object.
        RECT client{};
        GetClientRect(hwnd, &client);
        D2D1_HWND_RENDER_TARGET_PROPERTIES hp{};
        hp.hwnd = hwnd;
        hp.pixelSize = D2D1_SIZE_U{static_cast<UINT32>(std::max<LONG>(client.right, 0)),
                                   static_cast<UINT32>(std::max<LONG>(client.bottom, 0))};
        hp.presentOptions = D2D1_PRESENT_OPTIONS_NONE;
        const D2D1_RENDER_TARGET_PROPERTIES p = default_target_properties();
        com_ptr<ID2D1HwndRenderTarget> t;
        const HRESULT hr = factory.CreateHwndRenderTarget(&p, &hp, t.put());
        if (SUCCEEDED(hr)) {
            // Two pointers end up holding the same target, out as the general interface and
            // hwnd_target_ for Resize, so each needs a reference of its own.
            t->AddRef();
            out = com_ptr<ID2D1RenderTarget>::attach(t.get());
            hwnd_target_ = std::move(t);
        }
        return hr;
    };
    create_factory_resources();
    create_device_resources();
}

win32_drawer::win32_drawer(IWICBitmap* bitmap) {
    if (!bitmap) throw kd_exception("unable to create a d2d render target");
    // The closure keeps its own reference to the bitmap, so the target can be built again even if
    // the caller lets go of its reference.
    com_ptr<IWICBitmap> keep = com_ptr<IWICBitmap>::attach(bitmap);
    bitmap->AddRef();
    make_target_ = [keep](ID2D1Factory& factory, com_ptr<ID2D1RenderTarget>& out) {
        D2D1_RENDER_TARGET_PROPERTIES p = default_target_properties();
        p.pixelFormat = D2D1_PIXEL_FORMAT{DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED};
        return factory.CreateWicBitmapRenderTarget(keep.get(), &p, out.put());
    };
    create_factory_resources();
    create_device_resources();
}

win32_drawer::~win32_drawer() { bitmaps_.reset(nullptr); }

// Makes what does not depend on the device: the factories, the base text format and the dash
// styles. They are made once and survive the loss of a target; a failure throws out of the
// constructor.
void win32_drawer::create_factory_resources() {
    D2D1_FACTORY_OPTIONS options{};
    options.debugLevel = D2D1_DEBUG_LEVEL_NONE;
    check(D2D1CreateFactory(D2D1_FACTORY_TYPE_SINGLE_THREADED, __uuidof(ID2D1Factory), &options,
                            reinterpret_cast<void**>(d2d_factory_.put())),
          "unable to create a d2d resource factory");
    check(DWriteCreateFactory(DWRITE_FACTORY_TYPE_SHARED, __uuidof(IDWriteFactory),
                              reinterpret_cast<IUnknown**>(write_factory_.put())),
          "unable to create the write factory");
    // Only a base for the layouts: make_layout overrides weight, style, size and, when one is set,
    // the family. The alignment comes from this format.
    check(write_factory_->CreateTextFormat(L"Verdana", nullptr, DWRITE_FONT_WEIGHT_NORMAL, DWRITE_FONT_STYLE_NORMAL,
                                           DWRITE_FONT_STRETCH_NORMAL, 12.0f, L"en-us", text_format_.put()),
          "unable to initialize the d2d write factory");
    D2D1_STROKE_STYLE_PROPERTIES sp{};
    sp.startCap = D2D1_CAP_STYLE_FLAT;
    sp.endCap = D2D1_CAP_STYLE_FLAT;
    sp.dashCap = D2D1_CAP_STYLE_FLAT;
    sp.lineJoin = D2D1_LINE_JOIN_MITER;
    sp.miterLimit = 10.0f;
    // The custom style is required for passing dash arrays. Their lengths are multiples of the pen
    // width: {4, 4} with a pen of width 2 draws 8 units and skips 8.
    sp.dashStyle = D2D1_DASH_STYLE_CUSTOM;
    sp.dashOffset = 0.0f;
    const float dots[2] = {1.0f, 1.0f};
    const float dashes[2] = {4.0f, 4.0f};
    if (FAILED(d2d_factory_->CreateStrokeStyle(&sp, dots, 2, dotted_stroke_.put())) ||
        FAILED(d2d_factory_->CreateStrokeStyle(&sp, dashes, 2, dashed_stroke_.put()))) {
        throw kd_exception("unable to initialize the dotted stroke");
    }
}

// Builds the target and everything made from it. It runs only while target_ is empty, and target_
// is set after all the parts exist, so when it throws, target_ is still empty and start_draw knows
// to try again.
void win32_drawer::create_device_resources() {
    com_ptr<ID2D1RenderTarget> t;
    check(make_target_(*d2d_factory_.get(), t), "unable to create a d2d render target");
    t->SetAntialiasMode(D2D1_ANTIALIAS_MODE_PER_PRIMITIVE);
    // The new brushes take the remembered colours, so a colour set before the loss of a target
    // still holds afterwards.
    const D2D1_COLOR_F fill = colour_of(fill_colour_), text = colour_of(text_colour_), pen = colour_of(pen_colour_);
    const D2D1_COLOR_F black{0, 0, 0, 1};
    if (FAILED(t->CreateSolidColorBrush(&fill, nullptr, fill_brush_.put())) ||
        FAILED(t->CreateSolidColorBrush(&text, nullptr, text_brush_.put())) ||
        FAILED(t->CreateSolidColorBrush(&pen, nullptr, pen_brush_.put())) ||
        FAILED(t->CreateSolidColorBrush(&black, nullptr, shadow_fill_brush_.put()))) {
        throw kd_exception("unable to create one or more solid brushes");
    }
    // The shadow's falloff: alpha 3^(-1.3888888 (o - 1)^2) with o = 1 - k / 10, one stop per
    // 1/21; the clamp carries the last stop's colour beyond it.
    D2D1_GRADIENT_STOP stops[21];
    for (int k = 0; k <= 20; ++k) {
        // At k = 0 o is 1 and the alpha is 1; at k = 10 o is 0 and the alpha about 0.22, at
        // position 0.476; at k = 20 o is -1 and the alpha about 0.002, at position 0.952. The
        // shadow therefore starts solid and ends almost invisible.
        const double o = 1.0 - k / 10.0;
        const double alpha = std::pow(3.0, -1.3888888 * (o - 1.0) * (o - 1.0));
        stops[k].position = static_cast<float>(k / 21.0);
        stops[k].color = D2D1_COLOR_F{0, 0, 0, static_cast<float>(alpha)};
    }
    check(t->CreateGradientStopCollection(stops, 21, D2D1_GAMMA_2_2, D2D1_EXTEND_MODE_CLAMP, shadow_stops_.put()),
          "unable to initialize the shadow gradients");
    target_ = std::move(t);
    bitmaps_.reset(target_.get());
    // Counts successful builds, so a remembered value that differs tells that the target has been
    // replaced since.
    ++target_generation_;
}

// Lets go of everything bound to the device, the target last. Colours, pen and font settings are
// plain values and stay for the next build.
void win32_drawer::release_device_resources() noexcept {
    bitmaps_.reset(nullptr);
    shadow_stops_.reset();
    shadow_fill_brush_.reset();
    pen_brush_.reset();
    text_brush_.reset();
    fill_brush_.reset();
    hwnd_target_.reset();
    target_.reset();
}

void win32_drawer::handle_end_draw_result(HRESULT result) noexcept {
    // Only a lost device is handled here; other results, failures included, leave the target in
    // place.
    if (result != static_cast<HRESULT>(D2DERR_RECREATE_TARGET)) return;
    release_device_resources();
    try {
        create_device_resources();
    } catch (...) {
        // Left without a target: the next paint tries again.
        release_device_resources();
    }
    // What the failed pass drew is lost, so the window is asked to paint again. A bitmap drawer
    // has no window and must be redrawn by its owner.
    if (hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
}

ID2D1RenderTarget& win32_drawer::target() const {
    // Drawing calls go through here, so without a target they throw instead of using a null
    // pointer.
    if (!target_) throw kd_exception("the d2d render target is not available");
    return *target_.get();
}

void win32_drawer::resize(UINT width, UINT height) {
    // Only a window's target can change size. For a bitmap, or while the target is lost, nothing
    // is done; a window target built later reads the client size itself.
    if (!hwnd_target_) return;
    const D2D1_SIZE_U size{width, height};
    hwnd_target_->Resize(&size);
}

// ---------------------------------------------------------------- state

void win32_drawer::set_brush_color(const vec4& c) {
    // The colour is stored even when no brush exists, so that the next create_device_resources
    // picks it up.
    fill_colour_ = c;
    const D2D1_COLOR_F d = colour_of(c);
    if (fill_brush_) fill_brush_->SetColor(&d);
}

void win32_drawer::set_pen_color(const vec4& c, float width) {
    pen_colour_ = c;
    pen_width_ = width;
    const D2D1_COLOR_F d = colour_of(c);
    if (pen_brush_) pen_brush_->SetColor(&d);
}

void win32_drawer::set_pen_style(pen_style style, draw_aliasing aliasing) {
    pen_style_ = style;
    pen_aliasing_ = aliasing;
}

void win32_drawer::set_text_color(const vec4& c) {
    text_colour_ = c;
    const D2D1_COLOR_F d = colour_of(c);
    if (text_brush_) text_brush_->SetColor(&d);
}

void win32_drawer::set_text_font(std::string_view family, float size, font_weight weight, font_style style,
                                 bool underline, draw_aliasing aliasing) {
    // The font is only remembered here and takes effect in make_layout, so a change affects text
    // drawn or measured afterwards.
    font_family_ = utf8_to_wstring(family);
    font_size_ = size;
    font_weight_ = weight_of(weight);
    font_style_ = style_of(style);
    underline_ = underline;
    text_aliasing_ = aliasing;
}

void win32_drawer::set_text_format(text_align align, text_valign valign) {
    // Centre is the fallback for values other than left, right, top and bottom. Layouts copy the
    // alignment when they are created, so this must be set before the text is drawn.
    DWRITE_TEXT_ALIGNMENT a = DWRITE_TEXT_ALIGNMENT_CENTER;
    if (align == text_align_left) a = DWRITE_TEXT_ALIGNMENT_LEADING;
    if (align == text_align_right) a = DWRITE_TEXT_ALIGNMENT_TRAILING;
    DWRITE_PARAGRAPH_ALIGNMENT p = DWRITE_PARAGRAPH_ALIGNMENT_CENTER;
    if (valign == text_valign_top) p = DWRITE_PARAGRAPH_ALIGNMENT_NEAR;
    if (valign == text_valign_bottom) p = DWRITE_PARAGRAPH_ALIGNMENT_FAR;
    text_format_->SetTextAlignment(a);
    text_format_->SetParagraphAlignment(p);
}

// ---------------------------------------------------------------- shapes

void win32_drawer::draw_rect(const ivec4& rect) {
    const D2D1_RECT_F r = rect_of(rect);
    target().FillRectangle(&r, fill_brush_.get());
}

ID2D1StrokeStyle* win32_drawer::pen_stroke() const {
    switch (pen_style_) {
    case pen_style_dotted: return dotted_stroke_.get();
    case pen_style_dashed: return dashed_stroke_.get();
    // A null stroke style is a solid line to Direct2D.
    default: return nullptr;
    }
}

void win32_drawer::begin_pen() {
    // Changes a setting of the whole target, so each begin_pen needs an end_pen, or later shapes
    // would be drawn without smoothing too.
    if (pen_aliasing_ == draw_aliased) target().SetAntialiasMode(D2D1_ANTIALIAS_MODE_ALIASED);
}

void win32_drawer::end_pen() { target().SetAntialiasMode(D2D1_ANTIALIAS_MODE_PER_PRIMITIVE); }

void win32_drawer::draw_rect_border(const ivec4& rect) {
    ID2D1RenderTarget& t = target();
    const float half = pen_width_ / 2;
    // A stroke is centred on its path, so the path moves in by half the pen to keep the border
    // inside the rectangle. For a 10 by 10 rectangle at 0 and a pen of width 2, the path runs from
    // 1 to 9 and the ink from 0 to 10.
    const D2D1_RECT_F r = rect_f(rect.x + half, rect.y + half, rect.x + rect.w - half, rect.y + rect.h - half);
    begin_pen();
    t.DrawRectangle(&r, pen_brush_.get(), pen_width_, pen_stroke());
    end_pen();
}

void win32_drawer::draw_line(_vec2<int> from, _vec2<int> to) {
    ID2D1RenderTarget& t = target();
    const float half = pen_width_ / 2;
    // Keeps odd widths on whole pixels by moving the line to pixel centres: width 1 gives 0.5,
    // width 2 gives 0 and width 3 gives 0.5 again.
    const float d = half - std::floor(half);
    begin_pen();
    t.DrawLine(point(from.x + d, from.y + d), point(to.x + d, to.y + d), pen_brush_.get(), pen_width_, pen_stroke());
    end_pen();
}

void win32_drawer::fill_with_gradient(const D2D1_RECT_F& area, ID2D1Brush* brush) {
    if (brush) target().FillRectangle(&area, brush);
}

void win32_drawer::draw_gradient(const ivec4& rect, const vec4& top, const vec4& bottom) {
    ID2D1RenderTarget& t = target();
    const D2D1_GRADIENT_STOP stops[2] = {{0.0f, colour_of(top)}, {1.0f, colour_of(bottom)}};
    com_ptr<ID2D1GradientStopCollection> collection;
    // A failed resource only leaves this gradient out; the pass goes on.
    if (FAILED(t.CreateGradientStopCollection(stops, 2, D2D1_GAMMA_2_2, D2D1_EXTEND_MODE_CLAMP, collection.put())))
        return;
    // Only the heights differ between the two points, so the colour changes from top to bottom and
    // x plays no part.
    D2D1_LINEAR_GRADIENT_BRUSH_PROPERTIES lp{point(0, static_cast<float>(rect.y)),
                                             point(0, static_cast<float>(rect.y + rect.h))};
    D2D1_BRUSH_PROPERTIES bp{1.0f, translation(0, 0)};
    com_ptr<ID2D1LinearGradientBrush> brush;
    if (FAILED(t.CreateLinearGradientBrush(&lp, &bp, collection.get(), brush.put()))) return;
    fill_with_gradient(rect_of(rect), brush.get());
}

// Draws the shadow as nine pieces: four radial corners, four linear bands and a solid centre. They
// meet without overlapping, since overlapping translucent parts would show as darker seams.
void win32_drawer::draw_shadow(const ivec4& rect, _vec2<int> off, std::uint32_t size) {
    ID2D1RenderTarget& t = target();
    // The cap keeps 7 * s within an int: 7 times 1048576 is about 7.3 million.
    const int s = static_cast<int>(std::min<std::uint32_t>(size, 1u << 20));
    // The soft edge reaches 7/10 of its size outwards and the rest inwards. With size 10, no
    // offset and a rectangle from 0 to 100, L is -7 and Li is 3, Ri is 97 and R is 107.
    const int g = 7 * s / 10;
    const float L = static_cast<float>(rect.x + off.x - g), T = static_cast<float>(rect.y + off.y - g);
    const float R = static_cast<float>(rect.x + off.x + rect.w + g),
                B = static_cast<float>(rect.y + off.y + rect.h + g);
    const float fs = static_cast<float>(s);
    const float Li = L + fs, Ti = T + fs, Ri = R - fs, Bi = B - fs;
    const D2D1_BRUSH_PROPERTIES bp{1.0f, translation(0, 0)};

    auto corner = [&](float l, float tp, float r, float b, float cx, float cy) {
        // The circle is centred on the inner corner with radius fs, so the solid end of the stops
        // meets the centre and the faint end reaches the outer edges.
        D2D1_RADIAL_GRADIENT_BRUSH_PROPERTIES rp{point(cx, cy), point(0, 0), fs, fs};
        com_ptr<ID2D1RadialGradientBrush> brush;
        if (SUCCEEDED(t.CreateRadialGradientBrush(&rp, &bp, shadow_stops_.get(), brush.put()))) {
            fill_with_gradient(rect_f(l, tp, r, b), brush.get());
        }
    };
    auto band = [&](float l, float tp, float r, float b, D2D1_POINT_2F from, D2D1_POINT_2F to) {
        // The gradient runs from the inner edge (from) to the outer one (to), using the same stops
        // as the corners so that the two match where they touch.
        D2D1_LINEAR_GRADIENT_BRUSH_PROPERTIES lp{from, to};
        com_ptr<ID2D1LinearGradientBrush> brush;
        if (SUCCEEDED(t.CreateLinearGradientBrush(&lp, &bp, shadow_stops_.get(), brush.put()))) {
            fill_with_gradient(rect_f(l, tp, r, b), brush.get());
        }
    };
    // Size 0 has no soft edge and would give the brushes a radius of 0; only the solid centre is
    // drawn then.
    if (s > 0) {
        corner(Ri, Bi, R, B, Ri, Bi);
        corner(Ri, T, R, Ti, Ri, Ti);
        corner(L, Bi, Li, B, Li, Bi);
        corner(L, T, Li, Ti, Li, Ti);
        band(L, Ti, Li, Bi, point(Li, Ti), point(L, Ti));
        band(Li, T, Ri, Ti, point(Li, Ti), point(Li, T));
        band(Ri, Ti, R, Bi, point(Ri, Ti), point(R, Ti));
        band(Li, Bi, Ri, B, point(Li, Bi), point(Li, B));
    }
    // A small rectangle with a large shadow leaves no centre: with size 10 the width must be more
    // than 6, or Ri does not lie beyond Li.
    if (Ri > Li && Bi > Ti) {
        const D2D1_RECT_F centre = rect_f(Li, Ti, Ri, Bi);
        t.FillRectangle(&centre, shadow_fill_brush_.get());
    }
}

// ---------------------------------------------------------------- images

ID2D1Bitmap* win32_drawer::device_bitmap(native_bitmap& image) {
    auto* source = dynamic_cast<win32_bitmap*>(&image);
    // A bitmap of another backend has no device bitmap here. The draw_image calls take null as
    // nothing to draw.
    return source ? source->device_bitmap(bitmaps_) : nullptr;
}

void win32_drawer::draw_image(_vec2<int> at, native_bitmap& image) {
    ID2D1RenderTarget& t = target();
    ID2D1Bitmap* b = device_bitmap(image);
    if (!b) return;
    // A scale of 0 or less counts as 1, which also keeps the divisions below valid.
    const float scale = image.scale() > 0 ? image.scale() : 1.0f;
    // The image is drawn at its logical size: 96 pixels at scale 2 cover 48 units, with fractions
    // cut off.
    const _vec2<int> px = image.pixel_size();
    const D2D1_RECT_F dst = rect_f(static_cast<float>(at.x), static_cast<float>(at.y),
                                   static_cast<float>(at.x + static_cast<int>(px.x / scale)),
                                   static_cast<float>(at.y + static_cast<int>(px.y / scale)));
    t.DrawBitmap(b, &dst, 1.0f, D2D1_BITMAP_INTERPOLATION_MODE_LINEAR, nullptr);
}

void win32_drawer::draw_image(const ivec4& rect, native_bitmap& image, bool stretch) {
    ID2D1RenderTarget& t = target();
    ID2D1Bitmap* b = device_bitmap(image);
    if (!b) return;
    D2D1_RECT_F dst = rect_of(rect);
    if (!stretch) {
        const float scale = image.scale() > 0 ? image.scale() : 1.0f;
        const float nw = std::trunc(image.pixel_size().x / scale), nh = std::trunc(image.pixel_size().y / scale);
        // Less than one unit in either direction would divide by zero below.
        if (nw <= 0 || nh <= 0) return;
        // The smaller ratio makes the whole image fit. An image of 200 by 100 in a square of 100
        // gives 0.5, so it is drawn 100 by 50 and moved down 25 to sit in the middle.
        const float f = std::min(rect.w / nw, rect.h / nh);
        const int dw = static_cast<int>(nw * f), dh = static_cast<int>(nh * f);
        const int x = rect.x + (rect.w - dw) / 2, y = rect.y + (rect.h - dh) / 2;
        dst = rect_of({x, y, dw, dh});
    }
    t.DrawBitmap(b, &dst, 1.0f, D2D1_BITMAP_INTERPOLATION_MODE_LINEAR, nullptr);
}

void win32_drawer::draw_image(_vec2<int> at, native_bitmap& image, const ivec4& source) {
    ID2D1RenderTarget& t = target();
    ID2D1Bitmap* b = device_bitmap(image);
    if (!b) return;
    const float scale = image.scale() > 0 ? image.scale() : 1.0f;
    const D2D1_RECT_F dst = rect_of({at.x, at.y, source.w, source.h});
    // source is in logical units while the bitmap is addressed in pixels: at scale 2, x 10 with w
    // 20 reads pixels 20 to 60 and fills 20 units.
    const D2D1_RECT_F src =
        rect_f(source.x * scale, source.y * scale, (source.x + source.w) * scale, (source.y + source.h) * scale);
    t.DrawBitmap(b, &dst, 1.0f, D2D1_BITMAP_INTERPOLATION_MODE_LINEAR, &src);
}

// ---------------------------------------------------------------- text

com_ptr<IDWriteTextLayout> win32_drawer::make_layout(const std::wstring& text, float max_width, float max_height,
                                                     bool with_underline) {
    com_ptr<IDWriteTextLayout> layout;
    if (FAILED(write_factory_->CreateTextLayout(text.c_str(), static_cast<UINT32>(text.size()), text_format_.get(),
                                                max_width, max_height, layout.put()))) {
        // Callers treat null as text that cannot be drawn or measured, so a failure here does not
        // throw.
        return nullptr;
    }
    const DWRITE_TEXT_RANGE all{0, static_cast<UINT32>(text.size())};
    layout->SetFontWeight(font_weight_, all);
    layout->SetFontStyle(font_style_, all);
    // An empty family keeps the format's own.
    if (!font_family_.empty()) layout->SetFontFamilyName(font_family_.c_str(), all);
    layout->SetFontSize(font_size_, all);
    // Only draw_text asks for the pen-wide underline setting; measuring and clipped drawing leave
    // it out.
    if (with_underline) layout->SetUnderline(underline_ ? TRUE : FALSE, all);
    return layout;
}

void win32_drawer::apply_ranges(IDWriteTextLayout& layout, const std::vector<text_full_format>& ranges, bool colours,
                                std::vector<com_ptr<ID2D1SolidColorBrush>>& brushes) {
    // Ranges are applied in order, so where two overlap the later one wins. Weight, style and
    // underline are set in each range, while an empty family or a size of 0 keeps the value of the
    // whole text.
    for (const text_full_format& f : ranges) {
        const DWRITE_TEXT_RANGE r = range_of(f);
        layout.SetFontWeight(weight_of(f.weight), r);
        layout.SetFontStyle(style_of(f.style), r);
        const std::wstring family = utf8_to_wstring(f.font_name);
        if (!family.empty()) layout.SetFontFamilyName(family.c_str(), r);
        if (f.size > 0) layout.SetFontSize(f.size, r);
        layout.SetUnderline(f.underline ? TRUE : FALSE, r);
        // An all-zero colour means that none was given, and the range keeps the text brush.
        // Without colours the target is not touched, so measuring works even while it is lost.
        if (colours && !is_clear(f.color)) {
            const D2D1_COLOR_F c = colour_of(f.color);
            com_ptr<ID2D1SolidColorBrush> brush;
            // A range whose brush cannot be made keeps the text colour.
            if (SUCCEEDED(target().CreateSolidColorBrush(&c, nullptr, brush.put()))) {
                layout.SetDrawingEffect(brush.get(), r);
                brushes.push_back(std::move(brush));
            }
        }
    }
}

void win32_drawer::draw_text(const ivec4& rect, std::string_view utf8, const std::vector<text_full_format>& ranges) {
    if (utf8.empty()) return;
    ID2D1RenderTarget& t = target();
    const std::wstring text = utf8_to_wstring(utf8);
    com_ptr<IDWriteTextLayout> layout =
        make_layout(text, static_cast<float>(std::max(rect.w, 0)), static_cast<float>(std::max(rect.h, 0)), true);
    if (!layout) return;
    // Owns the range brushes until the layout has been drawn.
    std::vector<com_ptr<ID2D1SolidColorBrush>> brushes;
    apply_ranges(*layout.get(), ranges, true, brushes);
    // The mode belongs to the whole target and is put back after the text, as end_pen does for
    // lines.
    if (text_aliasing_ == draw_aliased) t.SetAntialiasMode(D2D1_ANTIALIAS_MODE_ALIASED);
    t.DrawTextLayout(point(static_cast<float>(rect.x), static_cast<float>(rect.y)), layout.get(), text_brush_.get(),
                     D2D1_DRAW_TEXT_OPTIONS_NONE);
    t.SetAntialiasMode(D2D1_ANTIALIAS_MODE_PER_PRIMITIVE);
}

void win32_drawer::draw_text_clipped(const ivec4& layout_rect, const ivec4& clip, std::string_view utf8) {
    if (utf8.empty()) return;
    ID2D1RenderTarget& t = target();
    const std::wstring text = utf8_to_wstring(utf8);
    // layout_rect decides wrapping and alignment, and clip only what is visible, so scrolled text
    // keeps its line breaks as the clip moves.
    com_ptr<IDWriteTextLayout> layout = make_layout(text, static_cast<float>(std::max(layout_rect.w, 0)),
                                                    static_cast<float>(std::max(layout_rect.h, 0)), false);
    if (!layout) return;
    if (text_aliasing_ == draw_aliased) t.SetAntialiasMode(D2D1_ANTIALIAS_MODE_ALIASED);
    const D2D1_RECT_F c = rect_of(clip);
    // The clip nests inside the two that start_draw pushed and must be popped before end_draw pops
    // those.
    t.PushAxisAlignedClip(&c, D2D1_ANTIALIAS_MODE_ALIASED);
    t.DrawTextLayout(point(static_cast<float>(layout_rect.x), static_cast<float>(layout_rect.y)), layout.get(),
                     text_brush_.get(), D2D1_DRAW_TEXT_OPTIONS_NONE);
    t.PopAxisAlignedClip();
    t.SetAntialiasMode(D2D1_ANTIALIAS_MODE_PER_PRIMITIVE);
}

_vec2<int> win32_drawer::calc_text_size(std::string_view utf8, _vec2<int> maximum,
                                        const std::vector<text_full_format>& ranges) {
    if (utf8.empty()) return {0, 0};
    const std::wstring text = utf8_to_wstring(utf8);
    const float unbounded = std::numeric_limits<float>::max();
    // A maximum of 0 or less means no limit in that direction; without a width limit the text
    // breaks only at its own line breaks.
    com_ptr<IDWriteTextLayout> layout = make_layout(text, maximum.x > 0 ? static_cast<float>(maximum.x) : unbounded,
                                                    maximum.y > 0 ? static_cast<float>(maximum.y) : unbounded, false);
    if (!layout) return {0, 0};
    std::vector<com_ptr<ID2D1SolidColorBrush>> unused;
    apply_ranges(*layout.get(), ranges, false, unused);
    DWRITE_TEXT_METRICS m{};
    if (FAILED(layout->GetMetrics(&m))) return {0, 0};
    // Adding 1 before the fraction is cut off keeps the result above the measured size: 40.3 gives
    // 41, and so does 40.0. Trailing spaces count, so text ending in a space measures wider.
    return {static_cast<int>(m.widthIncludingTrailingWhitespace + 1), static_cast<int>(m.height + 1)};
}

std::vector<float> win32_drawer::get_caret_positions(std::string_view utf8) {
    // The first entry is the start of the text, so the result has one entry more than there are
    // UTF-16 units. The entries after it are widths, not running sums.
    std::vector<float> out{0.0f};
    if (utf8.empty()) return out;
    const std::wstring text = utf8_to_wstring(utf8);
    com_ptr<IDWriteTextLayout> layout = make_layout(text, 0, 0, false);
    // Each cluster covers at least one unit, so the text's length is normally room enough; the
    // retry below uses the count that DirectWrite asks for.
    std::vector<DWRITE_CLUSTER_METRICS> clusters(text.size());
    UINT32 count = 0;
    if (layout) {
        HRESULT hr = layout->GetClusterMetrics(clusters.data(), static_cast<UINT32>(clusters.size()), &count);
        if (hr == E_NOT_SUFFICIENT_BUFFER) {
            clusters.resize(count);
            hr = layout->GetClusterMetrics(clusters.data(), count, &count);
        }
        if (FAILED(hr)) count = 0;
    }
    // One entry per UTF-16 unit, as the text input indexes the text: a cluster's width goes
    // to its first unit and the other units of the cluster (the second half of a surrogate
    // pair, combining marks) get 0, so a caret can never stop inside a cluster.
    for (UINT32 i = 0; i < count && out.size() <= text.size(); ++i) {
        out.push_back(clusters[i].width);
        // For one letter of width 6 followed by a surrogate pair of width 12 the result is 0, 6,
        // 12, 0.
        for (UINT16 k = 1; k < clusters[i].length && out.size() <= text.size(); ++k) out.push_back(0.0f);
    }
    // Keeps the promised size when the layout or its metrics failed: every position is then 0.
    out.resize(text.size() + 1, 0.0f);
    return out;
}

// ---------------------------------------------------------------- the draw pass

void win32_drawer::start_draw(widget& w, const ivec4& u) {
    // Only the outermost widget opens the pass. It also tries again to build a target that could
    // not be replaced after a loss.
    if (draw_stack_.empty()) {
        if (!target_) create_device_resources();
        offset_ = {0, 0};
        if (hwnd_) {
            // BeginPaint marks the window's update region as valid; without it Windows would go on
            // sending paint messages. painting_ remembers that EndPaint is due.
            BeginPaint(hwnd_, &paint_);
            painting_ = true;
        }
        target_->BeginDraw();
    }
    ID2D1RenderTarget& t = *target_.get();
    draw_stack_.push_back(&w);
    const D2D1_MATRIX_3X2_F identity = translation(0, 0);
    // The update area is given in window coordinates, so the parent's translation has to be
    // cleared before its clip is pushed.
    t.SetTransform(&identity);
    // u.w and u.h are used as the right and bottom edges here, not as a size as in rect_of.
    const D2D1_RECT_F update =
        rect_f(static_cast<float>(u.x), static_cast<float>(u.y), static_cast<float>(u.w), static_cast<float>(u.h));
    t.PushAxisAlignedClip(&update, D2D1_ANTIALIAS_MODE_ALIASED);
    const ivec4& r = w.rect();
    const D2D1_MATRIX_3X2_F moved =
        translation(static_cast<float>(offset_.x + r.x), static_cast<float>(offset_.y + r.y));
    // offset_ holds the summed origins of the enclosing widgets: inside a parent at (10, 20), a
    // child at (5, 5) draws from (15, 25). Widgets can therefore draw from (0, 0), and the own
    // clip below is in the same local coordinates.
    t.SetTransform(&moved);
    const D2D1_RECT_F own = rect_f(0, 0, static_cast<float>(r.w), static_cast<float>(r.h));
    t.PushAxisAlignedClip(&own, D2D1_ANTIALIAS_MODE_ALIASED);
    offset_.x += r.x;
    offset_.y += r.y;
}

void win32_drawer::end_draw() {
    if (draw_stack_.empty()) return;
    widget* w = draw_stack_.back();
    // Takes back what start_draw added, so the widget's rect must not change between the two
    // calls.
    offset_.x -= w->rect().x;
    offset_.y -= w->rect().y;
    if (target_) {
        // One pop for the widget's own clip and one for the update clip; EndDraw reports an error
        // when they do not balance. The transform is not put back, so a parent draws its own
        // content before its children.
        target_->PopAxisAlignedClip();
        target_->PopAxisAlignedClip();
    }
    draw_stack_.pop_back();
    if (!draw_stack_.empty()) return;
    const HRESULT hr = target_ ? target_->EndDraw(nullptr, nullptr) : S_OK;
    if (painting_) {
        EndPaint(hwnd_, &paint_);
        painting_ = false;
    }
    // Comes last because it may release and rebuild the target, which must not happen while a pass
    // is open.
    handle_end_draw_result(hr);
}

}  // namespace kdsdk::ui::win32
