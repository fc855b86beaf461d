// The system clipboard: the bitmap's CF_DIB block as other programs read it, and text.

#include <gtest/gtest.h>

#include <cstring>
#include <future>
#include <thread>

#include "kdsdk/ui/win32/tests/system_services_fixture.h"
#include "kdsdk/ui/win32/bitmap_win32.h"
#include "kdsdk/ui/win32/clipboard_win32.h"

namespace kdsdk::ui::testing {
namespace {

// What another program finds on the clipboard in a format.
std::vector<std::uint8_t> clipboard_block(UINT format) {
    std::vector<std::uint8_t> bytes;
    // A clipboard that cannot be opened and a format that is absent both give an empty vector.
    if (!OpenClipboard(nullptr)) return bytes;
    // The clipboard keeps ownership of the block, so it is copied while the clipboard is open and
    // never freed here.
    if (HANDLE block = GetClipboardData(format)) {
        if (const void* p = GlobalLock(block)) {
            bytes.assign(static_cast<const std::uint8_t*>(p), static_cast<const std::uint8_t*>(p) + GlobalSize(block));
            GlobalUnlock(block);
        }
    }
    CloseClipboard();
    return bytes;
}

TEST(Win32ClipboardOnDesktop, BitmapGoesOnAsABottomUpDib) {
    win32::win32_bitmap b;
    b.create({3, 2}, 0);
    const pixel_lock lock = b.lock_pixels();
    for (int y = 0; y < 2; ++y) {
        // Row 0 holds 0 to 11 and row 1 holds 100 to 111, so the stored row order can be read from
        // single bytes.
        for (int i = 0; i < 12; ++i) lock.data[y * lock.stride + i] = static_cast<std::uint8_t>(y * 100 + i);
    }
    b.unlock_pixels(lock);
    ASSERT_TRUE(b.copy_to_clipboard());

    const auto dib = clipboard_block(CF_DIB);
    // GlobalSize may report more than was asked for, so 40 + 24 = 64 bytes is a lower bound.
    ASSERT_GE(dib.size(), 64u);
    BITMAPINFOHEADER header;
    std::memcpy(&header, dib.data(), sizeof header);
    EXPECT_EQ(header.biSize, 40u);
    EXPECT_EQ(header.biWidth, 3);
    EXPECT_EQ(header.biHeight, 2);
    EXPECT_EQ(header.biBitCount, 32);
    EXPECT_EQ(header.biCompression, static_cast<DWORD>(BI_RGB));
    // Row 1 of the image first.
    EXPECT_EQ(dib[40], 100);
    // Bytes 40 to 51 are image row 1, and 52 to 63 are row 0.
    EXPECT_EQ(dib[51], 111);
    EXPECT_EQ(dib[52], 0);
    EXPECT_EQ(dib[63], 11);

    win32::win32_bitmap empty;
    EXPECT_FALSE(empty.copy_to_clipboard());
}

TEST(Win32ClipboardOnDesktop, TextRoundTripsAndReplacesAnImage) {
    // Covers a Latin letter, a CJK character and an emoji that takes two UTF-16 units.
    const std::u16string text = u"Gl\u00fchen \u5149 \U0001F600";
    ASSERT_TRUE(win32::set_clipboard_text(text));
    EXPECT_EQ(win32::get_clipboard_text(), text);
    ASSERT_TRUE(win32::set_clipboard_text(u""));
    // Empty text is still text: it reads back as an empty string, not as no value.
    EXPECT_EQ(win32::get_clipboard_text(), std::u16string());
    EXPECT_TRUE(clipboard_block(CF_DIB).empty());
}

TEST(Win32ClipboardOnDesktop, TextIsReadNoFurtherThanItsBlock) {
    // Another program's block without a terminator.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    // Six bytes hold exactly three UTF-16 units with no room for a terminator. SetClipboardData
    // requires movable memory.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 6);
    ASSERT_NE(block, nullptr);
    std::memcpy(GlobalLock(block), u"abc", 6);
    GlobalUnlock(block);
    // On success the system owns the block, so the test does not free it.
    ASSERT_NE(SetClipboardData(CF_UNICODETEXT, block), nullptr);
    CloseClipboard();
    const auto read = win32::get_clipboard_text();
    ASSERT_TRUE(read.has_value());
    // Nothing beyond the block is read (a system may terminate the block itself, replacing
    // its last unit).
    EXPECT_GE(read->size(), 2u);
    // Accepts "abc" as well as "ab".
    EXPECT_EQ(*read, std::u16string(u"abc").substr(0, read->size()));
}

TEST(Win32ClipboardOnDesktop, NoTextAndAHeldClipboardGiveNoValue) {
    win32::win32_bitmap b;
    b.create({1, 1}, 0);
    ASSERT_TRUE(b.copy_to_clipboard());
    // The clipboard now holds an image but no text, which gives no value instead of an empty
    // string.
    EXPECT_FALSE(win32::get_clipboard_text().has_value());

    // Held open by another thread: every operation fails cleanly.
    std::promise<bool> opened;
    std::promise<void> release;
    // The holder opens the clipboard, reports the result through `opened`, then waits for
    // `release`; the same thread must close it.
    std::thread holder([&] {
        const bool ok = OpenClipboard(nullptr) != FALSE;
        opened.set_value(ok);
        release.get_future().wait();
        if (ok) CloseClipboard();
    });
    const bool held = opened.get_future().get();
    // Not an ASSERT: leaving early would skip the release and the join, and destroying a joinable
    // std::thread terminates the process.
    EXPECT_TRUE(held);
    if (held) {
        EXPECT_FALSE(win32::set_clipboard_text(u"x"));
        EXPECT_FALSE(win32::get_clipboard_text().has_value());
        EXPECT_FALSE(b.copy_to_clipboard());
    }
    release.set_value();
    holder.join();
    // Once the holder has closed the clipboard, the same calls work again.
    EXPECT_TRUE(win32::set_clipboard_text(u"x"));
    EXPECT_EQ(win32::get_clipboard_text(), u"x");
}

}  // namespace
}  // namespace kdsdk::ui::testing
