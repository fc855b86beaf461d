// The input-method bridge with a composition fed through its IMM seam (a headless display has
// no input method), plus the real IMM32 for attaching and detaching the input context.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kdsdk/ui/win32/tests/system_services_fixture.h"
#include "kdsdk/ui/win32/ime_win32.h"

namespace kdsdk::ui::testing {
namespace {

using win32::win32_ime;

// An input method whose state the test sets.
class fake_imm final : public win32::imm_api {
public:
    // Contexts are counted so that a test can check that each one obtained was released:
    // open_contexts must be back at 0. The handle is an arbitrary non-null value the fake never
    // looks at. A null answer is not counted, as there is nothing to release.
    HIMC get_context(HWND) override {
        if (!has_context) return nullptr;
        ++open_contexts;
        return reinterpret_cast<HIMC>(0x1234);
    }
    void release_context(HWND, HIMC) override { --open_contexts; }
    // Answers like ImmGetCompositionString: the cursor position is the return value itself, and
    // the rest is measured in bytes. With text u"ka" a null buffer gets 4, the size needed; a call
    // with a buffer copies at most the given number of bytes and returns how many it copied.
    // Attributes take one byte per character, so their size is not doubled.
    LONG get_composition_string(HIMC, DWORD index, void* buffer, DWORD bytes) override {
        if (index == GCS_CURSORPOS) return cursor;
        const std::string data = index == GCS_COMPATTR ? attributes
                                 : index == GCS_RESULTSTR
                                     ? std::string(reinterpret_cast<const char*>(result.data()), result.size() * 2)
                                     : std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2);
        if (buffer == nullptr) return static_cast<LONG>(data.size());
        const std::size_t n = std::min<std::size_t>(bytes, data.size());
        std::memcpy(buffer, data.data(), n);
        return static_cast<LONG>(n);
    }
    // Only a request to complete the composition is counted; a cancel would leave completions as
    // it is.
    void notify(HIMC, DWORD action, DWORD index, DWORD) override {
        if (action == NI_COMPOSITIONSTR && index == CPS_COMPLETE) ++completions;
    }
    void set_candidate_window(HIMC, const CANDIDATEFORM& form) override { candidate = form; }
    void attach_default_context(HWND) override { attached = true; }
    void detach_context(HWND) override { attached = false; }
    HKL keyboard_layout() override { return layout; }
    bool is_ime(HKL) override { return true; }
    UINT virtual_key(HWND) override { return key; }

    bool has_context = true;
    int open_contexts = 0;
    std::u16string text;
    std::u16string result;
    std::string attributes;
    LONG cursor = 0;
    int completions = 0;
    CANDIDATEFORM candidate{};
    // Starts true, so that the first test can see the win32_ime constructor detach the context.
    bool attached = true;
    HKL layout = reinterpret_cast<HKL>(static_cast<ULONG_PTR>(0x04110411));  // Japanese
    UINT key = 0;
};

// The focused widget listens for composition events and logs each as parameter:text@cursor. The
// tests expect parameter 0 for a start, 1 for a change and 2 for an end, so 1:ka@2 is a change to
// "ka" with the cursor behind it. ime is declared after hwnd, win and imm because its constructor
// takes all three.
class ime_test : public ::testing::Test {
protected:
    ime_test() {
        win.create("ime", {100, 100, 300, 200}, 0);
        input.create(win.root(), {0, 0, 100, 20});
        win.set_focus(&input, focus_program);
        event_manager::instance()->add_event(&input, &input, event_type::ime_composition, [this](const event_info& e) {
            // Text and cursor are read while the event is being delivered, so an entry shows the
            // state at that moment, not the one after the message.
            log.push_back(std::to_string(e.parameter) + ":" + narrow(ime.composition()) + "@" +
                          std::to_string(ime.cursor()));
        });
    }

    // Cuts each UTF-16 unit down to one char, which is enough for the ASCII texts used here.
    static std::string narrow(const std::u16string& s) { return std::string(s.begin(), s.end()); }

    // handle_message can change the LPARAM it is given, so the changed copy is returned; whether
    // the message was consumed goes into handled.
    LRESULT send(UINT message, LPARAM lparam = 0) {
        LPARAM l = lparam;
        handled = ime.handle_message(message, 0, l);
        return l;
    }
    // Returns the log and leaves it empty; tests also call it to discard the events of their own
    // preparation.
    std::vector<std::string> take() { return std::exchange(log, {}); }

    win32::platform host;
    window win;
    widget input;
    system_window hwnd;
    fake_imm imm;
    win32_ime ime{hwnd.get(), win.native(), imm};
    std::vector<std::string> log;
    bool handled = false;
};

using Win32Ime = ime_test;

TEST_F(Win32Ime, StartsDetachedAndFollowsAComposition) {
    EXPECT_FALSE(imm.attached);
    ime.attach_context();
    EXPECT_TRUE(imm.attached);

    send(WM_IME_STARTCOMPOSITION);
    EXPECT_TRUE(handled);
    EXPECT_TRUE(ime.composing());
    send(WM_IME_STARTCOMPOSITION);  // already open: nothing new
    imm.text = u"ka";
    imm.cursor = 2;
    send(WM_IME_COMPOSITION, GCS_COMPSTR | GCS_CURSORPOS);
    EXPECT_TRUE(handled);
    imm.text = u"kan";
    imm.cursor = 1;
    send(WM_IME_COMPOSITION, GCS_COMPSTR | GCS_CURSORPOS);
    // A change without the composition string: no event.
    send(WM_IME_COMPOSITION, GCS_CURSORPOS);
    // The last entry has to come from result: text still holds "kan" and the reported cursor is
    // still 1, yet the log expects "KAN" with the cursor at its end, 3.
    imm.result = u"KAN";
    send(WM_IME_ENDCOMPOSITION);
    EXPECT_TRUE(handled);
    EXPECT_FALSE(ime.composing());
    EXPECT_EQ(take(), (std::vector<std::string>{"0:@0", "1:ka@2", "1:kan@1", "2:KAN@3"}));
    EXPECT_EQ(imm.open_contexts, 0);
    // Ended again: nothing.
    send(WM_IME_ENDCOMPOSITION);
    EXPECT_TRUE(take().empty());
}

TEST_F(Win32Ime, AttributesMarkAConvertedClauseAndKeysMoveItsCursor) {
    send(WM_IME_STARTCOMPOSITION);
    imm.text = u"abcd";
    // The length is passed because the first byte is a NUL, which would make a string built from
    // the bare literal empty.
    imm.attributes = std::string("\x00\x01\x01\x00", 4);
    imm.cursor = 99;  // reported by the input method, but ignored inside a converted clause
    ASSERT_TRUE(ime.read_composition(GCS_COMPSTR | GCS_COMPATTR, GCS_COMPSTR));
    EXPECT_TRUE(ime.target_converted());
    // Each step starts where the last one left the cursor in "abcd", so their order matters: End
    // goes to 4, Left to 3, Home to 0, a second Left stays at 0, Right goes to 1, and a letter key
    // moves nothing.
    struct step {
        UINT key;
        int cursor;
    };
    // A modal loop records each key the input method consumed.
    for (const step s :
         {step{VK_END, 4}, step{VK_LEFT, 3}, step{VK_HOME, 0}, step{VK_LEFT, 0}, step{VK_RIGHT, 1}, step{'A', 1}}) {
        imm.key = s.key;
        win32::note_modal_key_down(&ime);
        EXPECT_EQ(ime.last_key(), s.key);
        ASSERT_TRUE(ime.read_composition(GCS_COMPSTR | GCS_COMPATTR, GCS_COMPSTR));
        EXPECT_EQ(ime.cursor(), s.cursor) << s.key;
    }
    // Without attributes in the change flags the clause is no longer converted.
    imm.cursor = 99;
    // imm.attributes is unchanged, so the flags alone decide. Without a converted clause the
    // reported cursor counts again, and 99 is cut to the text's length.
    ASSERT_TRUE(ime.read_composition(GCS_COMPSTR, GCS_COMPSTR));
    EXPECT_FALSE(ime.target_converted());
    EXPECT_EQ(ime.cursor(), 4);  // clamped into the text
}

TEST_F(Win32Ime, TypingOnAfterAConvertedClauseCommitsIt) {
    send(WM_IME_STARTCOMPOSITION);
    imm.text = u"ab";
    imm.attributes = std::string("\x01\x01", 2);
    imm.key = VK_END;
    win32::note_modal_key_down(&ime);
    // Sets up what the commit depends on: a converted clause with the cursor at its end, which End
    // puts at 2 for "ab".
    send(WM_IME_COMPOSITION, GCS_COMPSTR | GCS_COMPATTR);
    ASSERT_TRUE(ime.target_converted());
    ASSERT_EQ(ime.cursor(), 2);
    take();
    // A character key with the cursor at the end: commit and start anew.
    imm.key = 'K';
    win32::note_modal_key_down(&ime);
    EXPECT_EQ(ime.key_char(), 'K');
    imm.text = u"k";
    imm.attributes.clear();
    imm.cursor = 1;
    // One message yields three events: the old text ends, a new composition starts while ime still
    // holds "ab", and then "k" is read. That is why the start is logged as 0:ab@2.
    send(WM_IME_COMPOSITION, GCS_COMPSTR | GCS_CURSORPOS);
    EXPECT_EQ(take(), (std::vector<std::string>{"2:ab@2", "0:ab@2", "1:k@1"}));

    // Space after a converted clause converts again instead of committing.
    imm.attributes = std::string("\x01", 1);
    // Makes "k" a converted clause with the cursor at its end, so that the key is what differs
    // from the commit above.
    send(WM_IME_COMPOSITION, GCS_COMPSTR | GCS_COMPATTR);
    imm.key = VK_SPACE;
    win32::note_modal_key_down(&ime);
    take();
    send(WM_IME_COMPOSITION, GCS_COMPSTR | GCS_COMPATTR);
    EXPECT_EQ(take(), (std::vector<std::string>{"1:k@1"}));
}

TEST_F(Win32Ime, KoreanKeepsTheCursorAtTheEnd) {
    // The low word of the layout handle is the language identifier. ime was built under the
    // earlier layout, so changing the fake alone is not enough.
    imm.layout = reinterpret_cast<HKL>(static_cast<ULONG_PTR>(0x04120412));
    ime.end_composition();  // refreshes the language
    EXPECT_EQ(ime.language(), 0x0412);
    send(WM_IME_STARTCOMPOSITION);
    imm.text = u"han";
    imm.cursor = 0;
    send(WM_IME_COMPOSITION, GCS_COMPSTR | GCS_CURSORPOS);
    EXPECT_EQ(ime.cursor(), 3);
    // A finished syllable with a character key: the next one starts its own composition.
    imm.key = 'G';
    win32::note_modal_key_down(&ime);
    take();
    imm.text = u"g";
    // Unlike the commit of a converted clause, no end event is expected here: the start is logged
    // with the old "han", then the change to "g" puts the cursor at 1 although the fake still
    // reports 0.
    send(WM_IME_COMPOSITION, GCS_RESULTSTR | GCS_COMPSTR);
    EXPECT_EQ(take(), (std::vector<std::string>{"0:han@3", "1:g@1"}));
}

// The screen DPI is the session's: run_dpi144.sh runs this one in a prefix set to 144.
class Dpi144Ime : public ime_test {
protected:
    // The fixture's constructor has already run by now, so the window is made even when the test
    // is skipped.
    void SetUp() override {
        if (!std::getenv("QX_DPI144")) GTEST_SKIP() << "needs the 144-DPI prefix of run_dpi144.sh";
    }
};

TEST_F(Dpi144Ime, CaretRectReachesTheInputMethodInDevicePixels) {
    ASSERT_EQ(win.native().dpi_x(), 144);
    // The rect is x, y, width, height in units, and 144 DPI scales by 1.5. The edges are scaled,
    // giving left 15, top 30, right (10 + 2) * 1.5 = 18 and bottom (20 + 16) * 1.5 = 54.
    ime.set_caret_rect({10, 20, 2, 16});
    ime.set_candidate_pos();
    EXPECT_EQ(imm.candidate.dwIndex, 0u);
    EXPECT_EQ(imm.candidate.dwStyle, static_cast<DWORD>(CFS_EXCLUDE));
    EXPECT_EQ(imm.candidate.ptCurrentPos.x, 15);
    EXPECT_EQ(imm.candidate.ptCurrentPos.y, 30);
    EXPECT_EQ(imm.candidate.rcArea.left, 15);
    EXPECT_EQ(imm.candidate.rcArea.top, 30);
    EXPECT_EQ(imm.candidate.rcArea.right, 18);
    EXPECT_EQ(imm.candidate.rcArea.bottom, 54);
    EXPECT_EQ(imm.open_contexts, 0);
}

TEST_F(Win32Ime, LayoutChangeCompletesAndNoContextDoesNothing) {
    send(WM_INPUTLANGCHANGE);
    EXPECT_TRUE(handled);
    EXPECT_EQ(imm.completions, 0);  // nothing open
    send(WM_IME_STARTCOMPOSITION);
    send(WM_INPUTLANGCHANGE);
    EXPECT_EQ(imm.completions, 1);

    imm.has_context = false;
    EXPECT_FALSE(ime.read_composition(GCS_COMPSTR, GCS_COMPSTR));
    // Cleared so that a right edge of 0 proves set_candidate_pos wrote nothing without a context.
    imm.candidate = CANDIDATEFORM{};
    ime.set_caret_rect({10, 10, 1, 1});
    ime.set_candidate_pos();
    EXPECT_EQ(imm.candidate.rcArea.right, 0);
    ime.end_composition();
    EXPECT_EQ(imm.completions, 1);
}

TEST_F(Win32Ime, TheSystemCompositionWindowIsNeverShown) {
    const LPARAM flags = static_cast<LPARAM>(ISC_SHOWUICOMPOSITIONWINDOW | ISC_SHOWUICANDIDATEWINDOW);
    // Only the composition window's flag is taken out. The message stays unhandled, so that
    // default processing can go on with the changed flags.
    EXPECT_EQ(send(WM_IME_SETCONTEXT, flags), static_cast<LPARAM>(ISC_SHOWUICANDIDATEWINDOW));
    EXPECT_FALSE(handled);
    send(WM_PAINT);
    EXPECT_FALSE(handled);
}

// The system's IMM32: the window starts without an input context and gets its default one back.
TEST(Win32ImeSystem, AttachesAndDetachesTheDefaultContext) {
    win32::platform host;
    window win;
    win.create("ime", {0, 0, 100, 100}, 0);
    system_window hwnd;
    // A first look to see whether the system gives windows a context at all; without one the null
    // checks below would prove nothing.
    HIMC before = ImmGetContext(hwnd.get());
    if (before == nullptr) GTEST_SKIP() << "no input context on this system";
    ImmReleaseContext(hwnd.get(), before);
    win32_ime ime(hwnd.get(), win.native());
    EXPECT_EQ(ImmGetContext(hwnd.get()), nullptr);
    ime.attach_context();
    HIMC attached = ImmGetContext(hwnd.get());
    EXPECT_NE(attached, nullptr);
    // ImmGetContext must be paired with a release. The check for null is needed because EXPECT_NE
    // does not stop the test when it fails.
    if (attached != nullptr) ImmReleaseContext(hwnd.get(), attached);
    ime.detach_context();
    EXPECT_EQ(ImmGetContext(hwnd.get()), nullptr);
    // No composition open: reading answers an empty text.
    ime.attach_context();
    // An open context with no text counts as a successful read; false is the answer when there is
    // no context.
    EXPECT_TRUE(ime.read_composition(GCS_COMPSTR, GCS_COMPSTR));
    EXPECT_TRUE(ime.composition().empty());
}

}  // namespace
}  // namespace kdsdk::ui::testing
