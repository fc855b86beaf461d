/*
 * Keeps one image in a WIC bitmap as 32-bit BGRA, premultiplied or straight, and converts it for
 * files, the clipboard and Direct2D. Images arrive through create or a load; readers such as
 * encode, device_bitmap and to_dib reach the memory through read_pixels. Each render target gets
 * its own device copy, recorded both in the bitmap and in the target's cache. Replacing the pixels
 * drops those copies, while ending a lock with unlock_pixels refreshes them in place.
 */
#include "kdsdk/ui/win32/bitmap_win32.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "kdsdk/atomic_file.h"
#include "kdsdk/kd_exception.h"
#include "kdsdk/ui/win32/clipboard_win32.h"

namespace kdsdk::ui::win32 {

using kdsdk::win32::com_ptr;

namespace {

constexpr int format_png = 1;

// The DIB header as the clipboard takes it, written field by field so the layout does not
// depend on the compiler's packing.
void put_u32(std::uint8_t* at, std::uint32_t v) {
    // Lowest byte first, as the DIB header needs: 40 is written as 28 00 00 00 in hexadecimal.
    at[0] = static_cast<std::uint8_t>(v);
    at[1] = static_cast<std::uint8_t>(v >> 8);
    at[2] = static_cast<std::uint8_t>(v >> 16);
    at[3] = static_cast<std::uint8_t>(v >> 24);
}
void put_u16(std::uint8_t* at, std::uint16_t v) {
    at[0] = static_cast<std::uint8_t>(v);
    at[1] = static_cast<std::uint8_t>(v >> 8);
}

constexpr std::size_t dib_header_size = 40;

// Whether a lock's memory holds `height` rows of `row_bytes` at its stride.
bool rows_fit(const pixel_lock& lock, std::size_t row_bytes) {
    // The height test comes first because height - 1 is converted to an unsigned size below, where
    // a negative value would turn huge.
    if (lock.data == nullptr || lock.height <= 0 || lock.stride < row_bytes) return false;
    // The last row needs no padding after it: 3 rows of 12 bytes at stride 16 need 2 * 16 + 12 =
    // 44 bytes, not 48.
    const std::size_t needed = static_cast<std::size_t>(lock.height - 1) * lock.stride + row_bytes;
    return needed <= lock.buffer_size;
}

}  // namespace

void premultiply_bgra(std::uint8_t* p, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i, p += 4) {
        const unsigned a = p[3];
        // Adding 127 before the division rounds to the nearest value: colour 200 at alpha 128
        // gives 25727 / 255 = 100. Alpha itself stays as it is.
        for (int c = 0; c < 3; ++c) p[c] = static_cast<std::uint8_t>((p[c] * a + 127) / 255);
    }
}

void unpremultiply_bgra(std::uint8_t* p, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i, p += 4) {
        const unsigned a = p[3];
        for (int c = 0; c < 3; ++c) {
            // Rounds to nearest as well, but the way back is not exact: 100 at alpha 128 gives
            // 25564 / 128 = 199, where 200 went in. The clamp catches colours larger than their
            // alpha, such as 200 at alpha 100, which would come to 510 and wrap in a byte. Alpha 0
            // is handled apart to avoid dividing by zero.
            p[c] = a == 0 ? 0 : static_cast<std::uint8_t>(std::min(255u, (p[c] * 255u + a / 2) / a));
        }
    }
}

// ---------------------------------------------------------------- device bitmap cache

void device_bitmap_cache::reset(ID2D1RenderTarget* target) {
    // The list is moved out before the walk, so the cache is already empty while the bitmaps let
    // go of their copies. Erasing the map entry releases the device bitmap, which has to happen
    // while the old target is still in use.
    const std::vector<win32_bitmap*> holders = std::move(bitmaps_);
    bitmaps_.clear();
    for (win32_bitmap* b : holders) b->device_bitmaps_.erase(this);
    target_ = target;
}

// ---------------------------------------------------------------- bitmap

win32_bitmap::win32_bitmap() {
    // COM counts initialisations per thread, so a bitmap should be destroyed on the thread that
    // made it. S_FALSE, for a thread already initialised this way, is a success too and needs its
    // own CoUninitialize.
    com_result_ = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    const HRESULT hr =
        CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(factory_.put()));
    if (FAILED(hr) || !factory_) {
        // The destructor does not run for a constructor that throws.
        if (SUCCEEDED(com_result_)) CoUninitialize();
        throw kd_exception("unable to create the imaging factory");
    }
}

win32_bitmap::~win32_bitmap() {
    // The COM pointers are released by hand because members are destroyed after this body, which
    // would be after CoUninitialize.
    drop_device_bitmaps();
    lock_.reset();
    wic_bitmap_.reset();
    factory_.reset();
    // A thread that already had a single-threaded apartment refused our request
    // (RPC_E_CHANGED_MODE): there is nothing of ours to undo.
    if (SUCCEEDED(com_result_)) CoUninitialize();
}

std::unique_ptr<native_bitmap> make_win32_bitmap() { return std::make_unique<win32_bitmap>(); }

void win32_bitmap::drop_device_bitmaps() {
    // Touches the caches' lists only, so the map being walked does not change until the clear
    // below.
    for (auto& [cache, device] : device_bitmaps_) std::erase(cache->bitmaps_, this);
    device_bitmaps_.clear();
}

void win32_bitmap::create(_vec2<int> size, int format) {
    // Device copies and a lock of the old pixels must not outlive them.
    drop_device_bitmaps();
    lock_.reset();
    wic_bitmap_.reset();
    // From here until the end the bitmap counts as empty, so a bad size or a failed allocation
    // leaves it unloaded with size {0, 0}. Neither case throws; callers have to ask is_loaded.
    loaded_ = false;
    size_ = {0, 0};
    if (size.x <= 0 || size.y <= 0) return;
    const bool straight = format == format_png;
    const HRESULT hr = factory_->CreateBitmap(static_cast<UINT>(size.x), static_cast<UINT>(size.y),
                                              straight ? GUID_WICPixelFormat32bppBGRA : GUID_WICPixelFormat32bppPBGRA,
                                              WICBitmapCacheOnLoad, wic_bitmap_.put());
    if (FAILED(hr) || !wic_bitmap_) {
        wic_bitmap_.reset();
        return;
    }
    // Must match the pixel format chosen above: unlock_pixels, encode and device_bitmap decide by
    // this flag whether to convert alpha.
    premultiplied_ = !straight;
    size_ = size;
    loaded_ = true;
}

// Shared end of both loads. It returns true or throws, and leaves loaded_ and scale_ to the
// caller.
bool win32_bitmap::convert_and_keep(IWICBitmapDecoder* decoder) {
    com_ptr<IWICBitmapFrameDecode> frame;
    com_ptr<IWICFormatConverter> converter;
    // Frame 0 is the one kept, so a file with several frames gives its first.
    if (FAILED(decoder->GetFrame(0, frame.put())) || FAILED(factory_->CreateFormatConverter(converter.put()))) {
        throw kd_exception("unable to create the bitmap format converter");
    }
    com_ptr<IWICBitmap> decoded;
    UINT w = 0;
    UINT h = 0;
    // The converter works on demand; CreateBitmapFromSource with WICBitmapCacheOnLoad is what
    // pulls the pixels into memory of their own. After it, neither the decoder nor the source
    // bytes are needed. The size limits are there because size_ holds ints.
    if (FAILED(converter->Initialize(frame.get(), GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                     WICBitmapPaletteTypeMedianCut)) ||
        FAILED(converter->GetSize(&w, &h)) || w == 0 || h == 0 ||
        w > static_cast<UINT>(std::numeric_limits<int>::max()) ||
        h > static_cast<UINT>(std::numeric_limits<int>::max()) ||
        FAILED(factory_->CreateBitmapFromSource(converter.get(), WICBitmapCacheOnLoad, decoded.put()))) {
        throw kd_exception("unable to create a bitmap from the format converter");
    }
    // Only now is the old image replaced: a failure above leaves it in place.
    drop_device_bitmaps();
    lock_.reset();
    wic_bitmap_ = std::move(decoded);
    size_ = {static_cast<int>(w), static_cast<int>(h)};
    premultiplied_ = true;
    return true;
}

bool win32_bitmap::load_image(const std::uint8_t* data, std::size_t size, float scale) {
    // The WIC stream takes its length as a DWORD, so a larger size would be cut short by the cast
    // below.
    if (data == nullptr || size == 0 || size > std::numeric_limits<DWORD>::max()) return false;
    com_ptr<IWICStream> stream;
    com_ptr<IWICBitmapDecoder> decoder;
    if (FAILED(factory_->CreateStream(stream.put())) ||
        FAILED(stream->InitializeFromMemory(const_cast<BYTE*>(data), static_cast<DWORD>(size))) ||
        FAILED(factory_->CreateDecoderFromStream(stream.get(), nullptr, WICDecodeMetadataCacheOnLoad, decoder.put()))) {
        return false;
    }
    // Bytes no decoder accepts give false above, but a failure in here throws. The file overload
    // turns both into false.
    convert_and_keep(decoder.get());
    scale_ = scale;
    loaded_ = true;
    return true;
}

bool win32_bitmap::load_image(const file_path& path) {
    try {
        com_ptr<IWICBitmapDecoder> decoder;
        if (FAILED(factory_->CreateDecoderFromFilename(path.c_str(), nullptr, GENERIC_READ,
                                                       WICDecodeMetadataCacheOnDemand, decoder.put()))) {
            throw kd_exception("unable to create a bitmap decoder from a file");
        }
        // A throw from here skips the assignments below, so after a failed load the earlier image
        // keeps its scale and loaded state.
        convert_and_keep(decoder.get());
        scale_ = 1.0f;
        loaded_ = true;
        return true;
    } catch (...) {
        return false;
    }
}

void win32_bitmap::unload() {
    drop_device_bitmaps();
    lock_.reset();
    loaded_ = false;
    modified_ = false;
}

pixel_lock win32_bitmap::lock_pixels() {
    // An earlier lock has to go first: WIC refuses a second lock while one that allows writing is
    // held.
    lock_.reset();
    if (!wic_bitmap_) throw kd_exception("unable to lock the bitmap data");
    UINT w = 0;
    UINT h = 0;
    wic_bitmap_->GetSize(&w, &h);
    const WICRect whole{0, 0, static_cast<INT>(w), static_cast<INT>(h)};
    if (FAILED(wic_bitmap_->Lock(&whole, WICBitmapLockRead | WICBitmapLockWrite, lock_.put())) || !lock_) {
        lock_.reset();
        throw kd_exception("unable to lock the bitmap data");
    }
    UINT buffer_size = 0;
    BYTE* data = nullptr;
    UINT stride = 0;
    WICPixelFormatGUID format{};
    if (FAILED(lock_->GetDataPointer(&buffer_size, &data)) || FAILED(lock_->GetStride(&stride)) ||
        FAILED(lock_->GetPixelFormat(&format)) || data == nullptr) {
        lock_.reset();
        throw kd_exception("unable to retrieve the bitmap data");
    }
    // The data pointer is good only while lock_ is held. The record is kept so that unlock_pixels
    // and read_pixels can use the same memory.
    lock_record_ = pixel_lock{buffer_size, stride, 32, data, static_cast<int>(w), static_cast<int>(h)};
    return lock_record_;
}

void win32_bitmap::unlock_pixels(const pixel_lock&) {
    // Without a lock this does nothing, so a second unlock is harmless and does not mark the
    // bitmap modified.
    if (!lock_) return;
    // The record we handed out, not the caller's copy: only ours is known to be current.
    const pixel_lock& lock = lock_record_;
    // The device copies have the size of the locked pixels, because create, the loads and scale_to
    // drop them whenever the memory is replaced.
    if (!device_bitmaps_.empty()) {
        const std::size_t row_bytes = static_cast<std::size_t>(lock.width) * 4;
        std::vector<std::uint8_t> premultiplied;
        const std::uint8_t* source = lock.data;
        UINT32 pitch = lock.stride;
        bool ok = rows_fit(lock, row_bytes);
        if (ok && !premultiplied_) {
            // Direct2D takes premultiplied alpha only.
            premultiplied.resize(row_bytes * lock.height);
            for (int y = 0; y < lock.height; ++y) {
                std::memcpy(&premultiplied[y * row_bytes], lock.data + static_cast<std::size_t>(y) * lock.stride,
                            row_bytes);
            }
            premultiply_bgra(premultiplied.data(), premultiplied.size() / 4);
            source = premultiplied.data();
            // The copy is packed without padding, so its pitch is the row length and no longer the
            // lock's stride.
            pitch = static_cast<UINT32>(row_bytes);
        }
        for (auto& [cache, device] : device_bitmaps_) {
            if (!ok) break;
            // A null rectangle updates the whole device bitmap. The loop stops at the first
            // failure, so targets visited earlier may already show the new pixels when the
            // exception is thrown.
            ok = SUCCEEDED(device->CopyFromMemory(nullptr, source, pitch));
        }
        if (!ok) {
            lock_.reset();
            throw kd_exception("unable to update the bitmap data");
        }
    }
    lock_.reset();
    // Records that a lock ended, not that a pixel differs; unload clears it.
    modified_ = true;
}

template <typename F>
bool win32_bitmap::read_pixels(F&& use) {
    if (!wic_bitmap_) return false;
    // The held lock is reused because WIC would refuse a further one while it allows writing.
    if (lock_) return use(static_cast<const pixel_lock&>(lock_record_));
    UINT w = 0;
    UINT h = 0;
    if (FAILED(wic_bitmap_->GetSize(&w, &h))) return false;
    const WICRect whole{0, 0, static_cast<INT>(w), static_cast<INT>(h)};
    com_ptr<IWICBitmapLock> reading;
    UINT buffer_size = 0;
    BYTE* data = nullptr;
    UINT stride = 0;
    if (FAILED(wic_bitmap_->Lock(&whole, WICBitmapLockRead, reading.put())) ||
        FAILED(reading->GetDataPointer(&buffer_size, &data)) || FAILED(reading->GetStride(&stride)) ||
        data == nullptr) {
        return false;
    }
    // The read lock lives until use returns, so use must copy what it needs and not keep the
    // pointer.
    return use(pixel_lock{buffer_size, stride, 32, data, static_cast<int>(w), static_cast<int>(h)});
}

bool win32_bitmap::encode(IStream* stream, int format) {
    if (!loaded_ || !wic_bitmap_ || stream == nullptr) return false;
    const bool png = format == format_png;
    com_ptr<IWICBitmapEncoder> encoder;
    com_ptr<IWICBitmapFrameEncode> frame;
    com_ptr<IPropertyBag2> properties;
    if (FAILED(factory_->CreateEncoder(png ? GUID_ContainerFormatPng : GUID_ContainerFormatJpeg, nullptr,
                                       encoder.put())) ||
        FAILED(encoder->Initialize(stream, WICBitmapEncoderNoCache)) ||
        FAILED(encoder->CreateNewFrame(frame.put(), properties.put())) ||
        // The property bag as the encoder supplies it: its own quality and options.
        FAILED(frame->Initialize(properties.get()))) {
        return false;
    }
    const WICPixelFormatGUID wanted = png ? GUID_WICPixelFormat32bppBGRA : GUID_WICPixelFormat24bppBGR;
    // SetPixelFormat may replace the requested format with the nearest one the encoder supports.
    // Anything but an exact match is refused, as the buffer below is laid out for the wanted
    // format.
    WICPixelFormatGUID answered = wanted;
    if (FAILED(frame->SetSize(static_cast<UINT>(size_.x), static_cast<UINT>(size_.y))) ||
        FAILED(frame->SetPixelFormat(&answered)) || !IsEqualGUID(answered, wanted)) {
        return false;
    }
    const std::size_t bytes_per_pixel = png ? 4 : 3;
    std::vector<std::uint8_t> buffer;
    const bool copied = read_pixels([&](const pixel_lock& lock) {
        const std::size_t w = static_cast<std::size_t>(lock.width);
        // The frame's size was set from size_, so pixels of another size could not fill it
        // correctly.
        if (lock.width != size_.x || lock.height != size_.y || !rows_fit(lock, w * 4)) return false;
        buffer.resize(w * lock.height * bytes_per_pixel);
        std::vector<std::uint8_t> row(w * 4);
        for (int y = 0; y < lock.height; ++y) {
            // Works on a copy of the row, so the alpha conversion never touches the bitmap's own
            // memory.
            std::memcpy(row.data(), lock.data + static_cast<std::size_t>(y) * lock.stride, row.size());
            // Files hold straight alpha: premultiplied colours written as they are would
            // darken every half-transparent pixel.
            if (premultiplied_) unpremultiply_bgra(row.data(), w);
            std::uint8_t* out = &buffer[static_cast<std::size_t>(y) * w * bytes_per_pixel];
            for (std::size_t x = 0; x < w; ++x) {
                // Copying 3 of the 4 bytes keeps B, G, R and leaves out alpha for JPEG. A row 5
                // pixels wide takes 20 bytes as PNG and 15 as JPEG, without padding.
                std::memcpy(out + x * bytes_per_pixel, &row[x * 4], bytes_per_pixel);
            }
        }
        return true;
    });
    if (!copied) return false;
    const UINT stride = static_cast<UINT>(static_cast<std::size_t>(size_.x) * bytes_per_pixel);
    // The frame has to be committed before the encoder; the file is complete only after both.
    return SUCCEEDED(frame->WritePixels(static_cast<UINT>(size_.y), stride, static_cast<UINT>(buffer.size()),
                                        buffer.data())) &&
           SUCCEEDED(frame->Commit()) && SUCCEEDED(encoder->Commit());
}

bool win32_bitmap::save_to_file(const file_path& path, int format) {
    if (!loaded_) return false;
    // Written beside the target and moved over it at the end: a failed encode leaves the
    // file the user had.
    atomic_file out(path);
    {
        // The inner scope releases the stream before commit, since Windows normally refuses to
        // move a file that is still open for writing.
        com_ptr<IWICStream> stream;
        if (FAILED(factory_->CreateStream(stream.put())) ||
            FAILED(stream->InitializeFromFilename(out.temporary().c_str(), GENERIC_WRITE))) {
            return false;
        }
        if (!encode(stream.get(), format)) return false;
    }  // The stream closes the file here.
    return out.commit();
}

std::vector<std::uint8_t> win32_bitmap::encode_png_to_memory() {
    com_ptr<IStream> stream;
    // TRUE makes the stream own its memory and free it on release, so the bytes are copied out
    // before returning.
    if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, stream.put())) || !encode(stream.get(), format_png)) return {};
    STATSTG stat{};
    if (FAILED(stream->Stat(&stat, STATFLAG_NONAME)) || stat.cbSize.QuadPart == 0 ||
        stat.cbSize.QuadPart > std::numeric_limits<ULONG>::max()) {
        return {};
    }
    const LARGE_INTEGER start{};
    // Encoding moved the stream position, so reading has to go back to the start.
    if (FAILED(stream->Seek(start, STREAM_SEEK_SET, nullptr))) return {};
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(stat.cbSize.QuadPart));
    ULONG read = 0;
    if (FAILED(stream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read)) || read != bytes.size()) return {};
    return bytes;
}

ID2D1Bitmap* win32_bitmap::device_bitmap(device_bitmap_cache& cache) {
    if (!loaded_ || !wic_bitmap_ || cache.target() == nullptr) return nullptr;
    // The returned pointer stays owned by the map. It is good until the cache is reset or the
    // bitmap is replaced, unloaded or destroyed, so callers should fetch it for each paint.
    if (auto it = device_bitmaps_.find(&cache); it != device_bitmaps_.end()) return it->second.get();
    com_ptr<ID2D1Bitmap> device;
    const bool made = read_pixels([&](const pixel_lock& lock) {
        const std::size_t row_bytes = static_cast<std::size_t>(lock.width) * 4;
        if (!rows_fit(lock, row_bytes)) return false;
        const std::uint8_t* source = lock.data;
        UINT32 pitch = lock.stride;
        std::vector<std::uint8_t> premultiplied;
        if (!premultiplied_) {
            // Direct2D takes premultiplied alpha only: a straight bitmap is drawn from a
            // premultiplied copy.
            premultiplied.resize(row_bytes * lock.height);
            for (int y = 0; y < lock.height; ++y) {
                std::memcpy(&premultiplied[y * row_bytes], lock.data + static_cast<std::size_t>(y) * lock.stride,
                            row_bytes);
            }
            premultiply_bgra(premultiplied.data(), premultiplied.size() / 4);
            source = premultiplied.data();
            pitch = static_cast<UINT32>(row_bytes);
        }
        D2D1_BITMAP_PROPERTIES properties{};
        properties.pixelFormat.format = DXGI_FORMAT_B8G8R8A8_UNORM;
        properties.pixelFormat.alphaMode = D2D1_ALPHA_MODE_PREMULTIPLIED;
        // At 96 dpi one bitmap pixel is one device-independent unit, so Direct2D reports the size
        // in pixels.
        properties.dpiX = 96.0f;
        properties.dpiY = 96.0f;
        const D2D1_SIZE_U size{static_cast<UINT32>(lock.width), static_cast<UINT32>(lock.height)};
        return SUCCEEDED(cache.target()->CreateBitmap(size, source, pitch, &properties, device.put())) &&
               static_cast<bool>(device);
    });
    if (!made) throw kd_exception("unable to create a bitmap from a WIC bitmap");
    ID2D1Bitmap* answer = device.get();
    // Both sides are recorded together: the map entry lets the bitmap drop its copy, and the list
    // entry lets the cache find the bitmap on reset.
    device_bitmaps_.emplace(&cache, std::move(device));
    cache.bitmaps_.push_back(this);
    return answer;
}

std::vector<std::uint8_t> win32_bitmap::to_dib() {
    std::vector<std::uint8_t> dib;
    if (!loaded_) return dib;
    read_pixels([&](const pixel_lock& lock) {
        // Sized from the pixels, whatever the scale: the rows are read from pixel memory.
        const std::size_t w = static_cast<std::size_t>(lock.width);
        const std::size_t h = static_cast<std::size_t>(lock.height);
        const std::size_t row_bytes = w * 4;
        if (w == 0 || !rows_fit(lock, row_bytes)) return false;
        // Sized only after the checks, so a failed read leaves the vector empty, which is how
        // callers see failure. A 2 by 3 bitmap takes 40 + 8 * 3 = 64 bytes.
        dib.assign(dib_header_size + row_bytes * h, 0);
        std::uint8_t* header = dib.data();
        put_u32(header + 0, static_cast<std::uint32_t>(dib_header_size));
        put_u32(header + 4, static_cast<std::uint32_t>(w));
        put_u32(header + 8, static_cast<std::uint32_t>(h));  // positive: bottom-up rows
        put_u16(header + 12, 1);
        put_u16(header + 14, 32);
        put_u32(header + 16, BI_RGB);
        // An image size of 0 is allowed for BI_RGB, where readers work it out from width, height
        // and depth.
        put_u32(header + 20, 0);
        put_u32(header + 24, 3000);
        put_u32(header + 28, 3000);
        put_u32(header + 32, 0);
        put_u32(header + 36, 0);
        for (std::size_t i = 0; i < h; ++i) {
            // Turns the top-down memory upside down: with h = 3, DIB row 0 comes from memory row
            // 2. At 32 bits a row is already a multiple of 4 bytes, so it needs no padding.
            std::memcpy(&dib[dib_header_size + i * row_bytes], lock.data + (h - 1 - i) * lock.stride, row_bytes);
        }
        return true;
    });
    return dib;
}

void win32_bitmap::scale_to(_vec2<int> size) {
    com_ptr<IWICBitmapScaler> scaler;
    com_ptr<IWICBitmap> scaled;
    // The scaler also works on demand, so CreateBitmapFromSource has to finish before the old
    // bitmap is let go. A failure, or a size that is not positive, throws and leaves the old image
    // in place.
    if (!wic_bitmap_ || size.x <= 0 || size.y <= 0 || FAILED(factory_->CreateBitmapScaler(scaler.put())) ||
        FAILED(scaler->Initialize(wic_bitmap_.get(), static_cast<UINT>(size.x), static_cast<UINT>(size.y),
                                  WICBitmapInterpolationModeFant)) ||
        FAILED(factory_->CreateBitmapFromSource(scaler.get(), WICBitmapCacheOnLoad, scaled.put())) || !scaled) {
        throw kd_exception("unable to create a bitmap from the format converter");
    }
    // Device copies and a lock of the old pixels must not outlive them.
    drop_device_bitmaps();
    lock_.reset();
    wic_bitmap_ = std::move(scaled);
    size_ = size;
}

bool win32_bitmap::copy_to_clipboard() {
    const std::vector<std::uint8_t> dib = to_dib();
    if (dib.empty()) return false;
    return set_clipboard_data(CF_DIB, dib.data(), dib.size());
}

}  // namespace kdsdk::ui::win32
