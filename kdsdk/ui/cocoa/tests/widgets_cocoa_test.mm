// The widgets of the installer's wizard pages drawn on the Cocoa backend: a panel, a label, a
// check box and two buttons, looked at and clicked for real.

#include "cocoa_fixture.h"

#include "kdsdk/ui/widgets/check_box.h"
#include "kdsdk/ui/widgets/generic_button.h"
#include "kdsdk/ui/widgets/generic_panel.h"
#include "kdsdk/ui/widgets/text_label.h"

namespace kdsdk::ui::cocoa::testing {
namespace {

using WidgetsOnCocoa = cocoa_test;

TEST_F(WidgetsOnCocoa, WizardPageWidgetsDrawAndTakeClicks) {
    auto w = make_window({120, 120, 400, 220});
    generic_panel page;
    page.create(w->root(), {0, 0, 400, 220});
    text_label title;
    title.create(page, {20, 16, 360, 24});
    title.set_text("Choose the versions to install into");
    bool install_scripts = false;
    check_box scripts;
    scripts.create(page, {20, 70, 300, 24});
    scripts.set_text("Install the panel script");
    scripts.set_pointer(&install_scripts);
    generic_button next, cancel;
    next.create(page, {290, 170, 90, 30});
    next.set_text("Next >");
    cancel.create(page, {190, 170, 90, 30});
    cancel.set_text("Cancel");
    int next_clicks = 0;
    event_manager::instance()->add_event(&next, &next, event_type::clicked, [&](const event_info&) { ++next_clicks; });
    show(*w);
    [native(*w).ns_window() makeFirstResponder:native(*w).view()];

    const auto before = std::make_unique<view_pixels>(native(*w).view());
    before->save("wizard_page");
    const rgba ground = before->at(5, 120);
    // Every widget puts ink of its own on the page: the label's text, the box and its text, the
    // buttons' faces and captions.
    EXPECT_GT(before->ink_box({20, 16, 360, 24}, ground).w, 100);
    EXPECT_GT(before->ink_box({20, 70, 300, 24}, ground).w, 100);
    const ivec4 next_ink = before->ink_box({290, 170, 90, 30}, ground);
    EXPECT_GT(next_ink.w, 20);
    EXPECT_GT(before->ink_box({190, 170, 90, 30}, ground).w, 20);
    EXPECT_EQ(before->ink_box({0, 110, 400, 50}, ground).w, 0);  // nothing between them

    // A real click on the box ticks it; one on the button clicks it.
    const ivec4 box = scripts.box_rect();
    point_at(*w, {20 + box.x + box.w / 2, 70 + box.y + box.h / 2});
    click(1);
    pump_until([&] { return install_scripts; });
    EXPECT_TRUE(install_scripts);
    point_at(*w, {335, 185});
    click(1);
    pump_until([&] { return next_clicks == 1; });
    EXPECT_EQ(next_clicks, 1);

    pump(0.1);
    const auto after = std::make_unique<view_pixels>(native(*w).view());
    after->save("wizard_page_ticked");
    int changed = 0;
    for (int y = 70 + box.y; y < 70 + box.y + box.h; ++y) {
        for (int x = 20 + box.x; x < 20 + box.x + box.w; ++x) {
            const rgba a = before->at(x, y), b = after->at(x, y);
            changed += a.r != b.r || a.g != b.g || a.b != b.b;
        }
    }
    EXPECT_GT(changed, box.w * box.h / 10) << "the ticked box looks like the clear one";
}

}  // namespace
}  // namespace kdsdk::ui::cocoa::testing
