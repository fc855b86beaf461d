/*
 * Computes test pixels, applies the viewers' transform to single channels and decodes PNG files
 * through the Windows Imaging Component. Channels travel as 32-bit integers; for the float world
 * type these hold the float's bits, so callers must pass the matching type. The functions share no
 * state.
 */
#include "tools/aesim/frame_source.h"

#include <windows.h>

#include <wincodec.h>

#include <cstring>

namespace aesim {

namespace {

std::uint32_t float_bits(float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

float bits_float(std::uint32_t u) {
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

// Releases its pointer at the end of the scope, and accepts null for a step that was never
// reached.
template <typename T>
struct com_release {
    T* p = nullptr;
    ~com_release() {
        if (p) p->Release();
    }
};

}  // namespace

std::array<std::uint32_t, 4> pattern_pixel(int x, int y, int t, AEGP_WorldType type) {
    // Unsigned, so large products wrap instead of overflowing.
    const auto ux = static_cast<std::uint32_t>(x), uy = static_cast<std::uint32_t>(y),
               ut = static_cast<std::uint32_t>(t);
    const std::uint32_t r = ux + 3 * uy + ut, g = 7 * ux + uy, b = ux * uy;
    switch (type) {
    case AEGP_WorldType_8: return {255, r & 255, g & 255, b & 255};
    // The remainder is by 32769 because 32768 is itself a valid value.
    case AEGP_WorldType_16: return {32768, (r * 129) % 32769, (g * 257) % 32769, (b * 31) % 32769};
    default:
        // Red runs from -0.05 to about 1.12, which gives the out-of-range floats.
        return {float_bits(1.0f), float_bits(static_cast<float>(r % 300) / 256.0f - 0.05f),
                float_bits(static_cast<float>(g % 256) / 255.0f), float_bits(static_cast<float>(b % 1000) / 999.0f)};
    }
}

std::uint32_t view_transform_channel(std::uint32_t value, int channel, AEGP_WorldType type) {
    switch (type) {
    // Clamped before subtracting, or a value above the maximum would wrap to a huge number.
    case AEGP_WorldType_8: return channel == 0 ? value / 2 : 255 - (value > 255 ? 255 : value);
    case AEGP_WorldType_16: return channel == 0 ? value / 2 : 32768 - (value > 32768 ? 32768 : value);
    default: return float_bits(channel == 0 ? bits_float(value) * 0.5f : 1.0f - bits_float(value));
    }
}

std::optional<png_pixels> read_png(const std::wstring& path) {
    const HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    std::optional<png_pixels> out;
    {
        // The inner block releases these objects before CoUninitialize runs below.
        com_release<IWICImagingFactory> factory;
        com_release<IWICBitmapDecoder> decoder;
        com_release<IWICBitmapFrameDecode> frame;
        com_release<IWICFormatConverter> converter;
        UINT w = 0, h = 0;
        // Each step needs the one before it, and the first failure leaves the result empty. The
        // 16384 limit keeps the byte count at 2^30 or less, which fits a UINT.
        if (SUCCEEDED(
                CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory.p))) &&
            SUCCEEDED(factory.p->CreateDecoderFromFilename(path.c_str(), nullptr, GENERIC_READ,
                                                           WICDecodeMetadataCacheOnLoad, &decoder.p)) &&
            SUCCEEDED(decoder.p->GetFrame(0, &frame.p)) && SUCCEEDED(factory.p->CreateFormatConverter(&converter.p)) &&
            SUCCEEDED(converter.p->Initialize(frame.p, GUID_WICPixelFormat32bppRGBA, WICBitmapDitherTypeNone, nullptr,
                                              0.0, WICBitmapPaletteTypeCustom)) &&
            SUCCEEDED(converter.p->GetSize(&w, &h)) && w > 0 && h > 0 && w <= 16384 && h <= 16384) {
            png_pixels p;
            p.width = static_cast<int>(w);
            p.height = static_cast<int>(h);
            p.rgba.resize(static_cast<std::size_t>(w) * h * 4);
            if (SUCCEEDED(converter.p->CopyPixels(nullptr, w * 4, static_cast<UINT>(p.rgba.size()), p.rgba.data())))
                out = std::move(p);
        }
    }
    // Balances only a successful initialization; a thread already in another COM mode fails it and
    // must not be uninitialized here.
    if (SUCCEEDED(init)) CoUninitialize();
    return out;
}

}  // namespace aesim
