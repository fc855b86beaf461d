/*
 * Runs the installer as a wizard of four pages: welcome, choice of versions, summary and progress.
 * The constructor builds all pages hidden, and set_page shows one at a time and prepares it. The
 * check boxes and folder dialogs fill the selection and the custom folders, which both the summary
 * and the install job read. Reaching the last page starts the job on its own thread; a timer then
 * polls the job's atomic codes and done flag, so widgets are changed from the timer handler and
 * not from the job.
 */
#include "installer/wizard/installer_ui.h"

#include <utility>
#include <vector>

#include "installer/wizard/install_error_text.h"
#include "kdsdk/shell.h"
#include "kdsdk/ui/drawer.h"
#include "kdsdk/ui/widgets/message_popup.h"

namespace installer {

using namespace kdsdk::ui;
using kdsdk::file_path;
using kdsdk::ivec4;
using kdsdk::vec4;

// Dots shown after a running slot, stepped through 0, 1, 2, 3 and back to 0 by the polling. It is
// not reset when a job starts.
int progress_dots = 0;

namespace {

#include "installer/wizard/images/banner_image.inc"

const char* const product = "Quorix";
const char* const product_for_host = "Quorix for After Effects";
const char* const product_version = "1.0.4";
const char* const window_title = "Quorix for After Effects Installer";
const char* const maker_folder = "Keldane";

constexpr int W = wizard_width;
constexpr int H = wizard_height;
constexpr vec4 clear{0, 0, 0, 0};
constexpr vec4 white_clear{1, 1, 1, 0};

void place_label(text_label& label, widget& parent, const ivec4& rect, const vec4& back, std::string text) {
    label.create(parent, rect);
    label.set_background(back);
    label.set_text(std::move(text));
}

// Which pair of folders the job gets for each slot: the found plug-in folder with "Scripts"
// beside it, or the custom pair.
struct job_folders {
    std::vector<kdsdk::path_string> plugins, scripts;
};

}  // namespace

// A label of "2024" gives "Quorix for After Effects 2024".
std::string product_version_title(std::string_view label) {
    return std::string(product_for_host) + " " + std::string(label);
}

// The question ends in a yes or no choice; poll_install takes the answer 1 as a wish to retry.
std::string retry_question_text(std::string_view label, int code) {
    return "The installation of " + product_version_title(label) + " failed!\n\n" + install_error_text(code) +
           "\n\nPlease contact support if you continue to have trouble.\n\nDo you want to retry?";
}

// Scripts sits beside the plug-in folder, not in it. The summary and the job both derive it here,
// so the path shown and the path used agree.
file_path script_folder_of(const file_path& plugin_folder) { return plugin_folder.stem().append(file_path("Scripts")); }

std::string summary_text(const std::array<bool, slot_count>& selected,
                         const std::array<file_path, slot_count>& plugin_folders,
                         const std::array<std::string, slot_count>& labels, const file_path& custom_plugin_folder,
                         const file_path& custom_script_folder) {
    std::string text = std::string("Installing ") + product + " on:\n\n";
    for (int i = 0; i < slot_count; ++i) {
        // Slots left out add nothing; with none selected only the heading line is returned.
        if (!selected[i]) continue;
        file_path plugin, script;
        // The custom slot has its own script folder, chosen by the user and used as it is, while
        // other slots derive theirs from the plug-in folder.
        if (i == custom_slot) {
            plugin = custom_plugin_folder.append(file_path(maker_folder));
            script = custom_script_folder;
        } else {
            plugin = plugin_folders[i].append(file_path(maker_folder));
            script = script_folder_of(plugin_folders[i]);
        }
        text += labels[i] + ":\n";
        text += "[Plugin] " + plugin.to_string() + "\n";
        text += "[Script] " + script.to_string() + "\n";
        text += "\n";
    }
    return text;
}

InstallerUI::InstallerUI() {
    // button_clicked and poll_install ask through this callable. It opens the popup by default,
    // and assigning another one changes how questions are answered without touching those two.
    question = [this](std::string_view title, const std::string& text, msg_button_type buttons) {
        return ask(title, text, buttons);
    };
    create(window_title, {600, 200, W, H}, 0);
    // Defines the style names that the labels below link to, such as title_font_size.
    apply_styles();
    event_manager& ev = *event_manager::instance();
    root().set_background({0.176f, 0.176f, 0.176f, 1.0f});
    ev.add_event(&root(), this, event_type::draw, [this](const event_info&) { draw(); });
    banner.load_image(banner_png, sizeof banner_png, 1.0f);

    place_label(title_label, root(), {170, 0, W - 180, 50}, clear, window_title);
    title_label.theme().link("label_font_size", "title_font_size");
    title_label.theme().link("label_font_weight", "title_font_weight");

    // The pages start right of the 160-wide banner and below the 50-high title. They end at H -
    // 60, 10 above the button strip.
    const ivec4 page_rect{170, 50, W - 180, H - 110};
    pages[0].create(root(), page_rect);
    pages[0].set_background(clear);
    pages[0].show(false);
    place_label(intro_label, pages[0], {10, 20, W - 190, 200}, clear,
                std::string("This will install ") + product + " " + product_version + " " +
                    "on your computer.\n\nIt is recommended that you close all other applications before "
                    "continuing.\n\nClick Next to continue, or Cancel to exit the installer.");
    intro_label.theme().link("label_text_valign", "label_intro_text_valign");

    pages[1].create(root(), page_rect);
    pages[1].set_background(clear);
    pages[1].show(false);
    place_label(versions_header, pages[1], {0, 0, 320, 50}, white_clear,
                std::string("Select which versions of Adobe After Effects you want to install ") + product + " on:");
    versions_header.theme().link("label_font_weight", "label_adobe_version_weight");

    const auto found = system.find_installations();
    for (int i = 0; i < slot_count; ++i) {
        // The search result is matched to slots by position and may be shorter than slot_count;
        // the slots past its end get an empty path.
        plugin_folders[i] = i < static_cast<int>(found.size()) ? file_path(found[i]) : file_path();
        // Versions that were found start out ticked.
        selected[i] = !plugin_folders[i].empty();
    }
    // Counts the boxes really placed, so that slots without an installation leave no gap. The
    // controls below depend on it too: with three boxes the last ends at 130 and the path buttons
    // start at 135.
    int n = 0;
    for (int i = 0; i < slot_count; ++i) {
        // The custom slot gets a box even when nothing was found for it. Boxes of skipped slots
        // are never created.
        if (!selected[i] && i != custom_slot) continue;
        check_box& box = version_boxes[i];
        box.create(pages[1], {20, 55 + 25 * n, 290, 25});
        box.set_background(clear);
        box.set_type(check_box_box_text_left, 5);
        box.set_text(system.labels[i]);
        // The box works on the element of selected itself, so that array must stay in place as
        // long as the boxes do, and the handler can read the new state from it.
        box.set_pointer(&selected[i]);
        // All boxes share this handler, which acts only on the custom one.
        bind_handler(box, event_type::value_changed, &InstallerUI::choose_custom_folder);
        ++n;
    }

    // The path buttons and labels stay hidden until the custom box changes; choose_custom_folder
    // then shows or hides the four together.
    plugin_path_button.create(pages[1], {20, 60 + 25 * n, 90, 15});
    plugin_path_button.set_text("Plugin Path");
    plugin_path_button.show(false);
    bind_handler(plugin_path_button, event_type::mouse_up, &InstallerUI::choose_custom_folder);
    place_label(custom_plugin_label, pages[1], {20, 80 + 25 * n, 280, 50}, white_clear, "");
    custom_plugin_label.theme().link("label_font_size", "label_path_font_size");
    custom_plugin_label.theme().link("label_text_valign", "label_path_text_valign");
    custom_plugin_label.show(false);
    script_path_button.create(pages[1], {120, 60 + 25 * n, 90, 15});
    script_path_button.set_text("Script Path");
    script_path_button.show(false);
    bind_handler(script_path_button, event_type::mouse_up, &InstallerUI::choose_custom_folder);
    place_label(custom_script_label, pages[1], {20, 130 + 25 * n, 280, 50}, white_clear, "");
    custom_script_label.theme().link("label_font_size", "label_path_font_size");
    custom_script_label.theme().link("label_text_valign", "label_path_text_valign");
    custom_script_label.show(false);

    pages[2].create(root(), page_rect);
    pages[2].set_background({0, 0, 1, 0});
    pages[2].show(false);
    place_label(summary_header, pages[2], {0, 15, 320, 40}, white_clear,
                "Click Next to continue with the installation, or click Back if you want to review or change any "
                "settings.\n");
    summary_header.theme().link("label_text_valign", "label_intro_text_valign");
    summary_panel.create(pages[2], {0, 60, 320, 190});
    summary_panel.set_background({0.118f, 0.118f, 0.118f, 1.0f});
    summary_scroll.create(summary_panel, {305, 0, 15, 190});
    summary_scroll.set_background({0.208f, 0.208f, 0.208f, 1.0f});
    // The label is 800 high in a panel of 190, and the scroll bar moves it within the panel. Its
    // right edge at 295 leaves 10 before the bar at 305.
    place_label(summary_label, summary_panel, {10, 10, 285, 800}, {0.118f, 0.118f, 0.118f, 1.0f}, "");
    summary_label.theme().link("label_font_size", "label_path_font_size");
    summary_label.theme().link("label_text_valign", "label_path_text_valign");
    summary_scroll.set_scroll_panel(&summary_label);

    pages[3].create(root(), page_rect);
    pages[3].set_background(clear);
    pages[3].show(false);
    place_label(installing_header, pages[3], {0, 0, 320, 25}, white_clear,
                std::string("Installing ") + product_for_host + ", please wait...");
    installing_header.theme().link("label_font_weight", "label_install_weight");
    place_label(status_label, pages[3], {0, 50, W - 200, 200}, white_clear, "");
    status_label.theme().link("label_text_valign", "label_path_text_valign");

    // Placed from the right edge: Back and Next are 5 apart, and a gap of 30 keeps Cancel away
    // from Next.
    back_button.create(root(), {W - 300, H - 40, 85, 30});
    back_button.set_text("< Back");
    bind_handler(back_button, event_type::mouse_up, &InstallerUI::button_clicked);
    next_button.create(root(), {W - 210, H - 40, 85, 30});
    next_button.set_text("Next >");
    bind_handler(next_button, event_type::mouse_up, &InstallerUI::button_clicked);
    cancel_button.create(root(), {W - 95, H - 40, 85, 30});
    cancel_button.set_text("Cancel");
    bind_handler(cancel_button, event_type::mouse_up, &InstallerUI::button_clicked);

    // Has to come after the pages and buttons exist, as it enables, labels and shows them.
    set_page(0);
    center_window();
}

// Waits for a running job to end. The job works on the system member, and destroying a std::thread
// that is still joinable would terminate the program.
InstallerUI::~InstallerUI() {
    if (install_thread.joinable()) install_thread.join();
}

// Fills a local table and then replaces theme::plugin_map as a whole, so entries the map held
// before are dropped.
void InstallerUI::apply_styles() {
    style_map table;
    auto colour = [&](const char* key, vec4 v) { table[key] = theme::write(v); };
    // Wrapped in std::string so that theme::write receives the text and not a pointer.
    auto text = [&](const char* key, const char* v) { table[key] = theme::write(std::string(v)); };
    auto number = [&](const char* key, float v) { table[key] = theme::write(v); };
    auto integer = [&](const char* key, std::int32_t v) { table[key] = theme::write(v); };
    const vec4 grey{0.784f, 0.784f, 0.784f, 1.0f};
    colour("label_font_color", grey);
    text("label_font_name", "verdana");
    colour("checkbox_font_color", grey);
    text("checkbox_font_name", "verdana");
    number("title_font_size", 15.0f);
    integer("title_font_weight", font_weight_bold);
    integer("label_intro_text_valign", text_valign_top);
    integer("label_path_text_valign", text_valign_top);
    number("label_path_font_size", 10.0f);
    integer("label_adobe_version_weight", font_weight_bold);
    integer("label_install_weight", font_weight_bold);
    theme::plugin_map = std::move(table);
}

void InstallerUI::draw() {
    // The type is written in full because drawer alone names the window's method inside this
    // class.
    kdsdk::ui::drawer* d = window::drawer();
    if (!d) return;
    // Painted back to front: the background first, then the button strip, the banner and last the
    // line on the strip's upper edge.
    d->set_brush_color(root().theme().get_style<vec4>("default_back_color"));
    d->draw_rect({0, 0, W, H});
    d->set_brush_color({0.275f, 0.275f, 0.275f, 1.0f});
    d->draw_rect({0, H - 50, W, 50});
    // The 320 x 620 picture is drawn at half its size. If it did not load, the plain background
    // shows in its place.
    if (banner.is_loaded()) d->draw_image(ivec4{0, 0, 160, 310}, banner, true);
    d->set_pen_color({0.392f, 0.392f, 0.392f, 1.0f}, 1.0f);
    d->set_pen_style(pen_style_solid, draw_aliased);
    d->draw_line({0, H - 50}, {W, H - 50});
}

void InstallerUI::set_page(int page) {
    // A page out of range is ignored, so callers may pass current_page plus or minus 1 unchecked.
    if (page < 0 || page >= page_count) return;
    if (page == 0) {
        back_button.enable(false);
    } else if (page == 3) {
        back_button.enable(false);
        // No branch turns Next on again, so the progress page is the end of the way through the
        // wizard.
        next_button.enable(false);
    } else if (page == 2) {
        // Built anew on each visit, so changes made after going Back show up in the summary.
        summary_label.set_text(
            summary_text(selected, plugin_folders, system.labels, custom_plugin_folder, custom_script_folder), false,
            true);
        back_button.enable(true);
    } else {
        back_button.enable(true);
    }
    back_button.set_text("< Back");
    next_button.set_text("Next >");
    // Hiding comes before showing: when both are the same page, as can happen on the first call,
    // it still ends up visible.
    pages[current_page].show(false);
    pages[page].show(true);
    current_page = page;
    // Last, so that the progress page is already the current one when the job begins.
    if (page == 3) start_install();
}

void InstallerUI::button_clicked(const event_info& info) {
    if (info.source == &back_button) {
        set_page(current_page - 1);
    } else if (info.source == &next_button) {
        set_page(current_page + 1);
    } else if (info.source == &cancel_button) {
        // After the job has ended this button reads Finish and closes the window with result 1,
        // without asking.
        if (finished) {
            end_modal(1);
            return;
        }
        const int result = question(
            "Exit Installer", std::string("Are you sure you want to cancel ") + product_for_host + " installation?",
            msg_buttons_ok_cancel);
        // A result of 0 keeps the wizard open; any other is passed on as the window's own result.
        // A job still running is not stopped here, and the destructor waits for it.
        if (result != 0) end_modal(result);
    }
}

void InstallerUI::choose_custom_folder(const event_info& info) {
    const bool plugin = info.source == &plugin_path_button;
    if (plugin || info.source == &script_path_button) {
        // A dialog that cannot be shown throws; the platform's error handler reports it.
        const file_path chosen = kdsdk::file_browser::folder_select_dialog(native().native_handle(), "Custom Folder",
                                                                           plugin_folders[custom_slot]);
        // No choice was made, so the earlier folder and its label stay.
        if (chosen.empty()) return;
        if (plugin) {
            custom_plugin_folder = chosen;
            custom_plugin_label.set_text("Custom Plugin Path: " + chosen.to_string());
        } else {
            custom_script_folder = chosen;
            custom_script_label.set_text("Custom Script Path: " + chosen.to_string());
        }
    } else if (info.source == &version_boxes[custom_slot]) {
        // Read from selected, which the box is tied to. Hiding the controls does not forget the
        // folders already chosen.
        const bool on = selected[custom_slot];
        plugin_path_button.show(on);
        script_path_button.show(on);
        custom_plugin_label.show(on);
        custom_script_label.show(on);
    }
}

// Called on entering the progress page and again for each retry. It sets up the timer anew each
// time, since poll_install removes it when a job ends.
void InstallerUI::start_install() {
    pages[3].add_timer(1, 200, false);
    timer_handler_id = event_manager::instance()->add_event(&pages[3], this, event_type::timer,
                                                            [this](const event_info&) { poll_install(); });
    // Both lists have one entry per slot, so position tells the job which slot is meant;
    // unselected slots keep an empty path.
    std::vector<kdsdk::path_string> plugins(slot_count), scripts(slot_count);
    for (int i = 0; i < slot_count; ++i) {
        if (!selected[i]) continue;
        plugins[i] = plugin_folders[i].native();
        scripts[i] = script_folder_of(plugin_folders[i]).native();
    }
    // Must follow the loop, which has filled the custom slot from plugin_folders like the others;
    // the chosen pair replaces that.
    if (selected[custom_slot]) {
        plugins[custom_slot] = custom_plugin_folder.native();
        scripts[custom_slot] = custom_script_folder.native();
    }
    // The job clears these only once it runs: a tick before that would see the last job's end
    // and codes and report them as this job's.
    for (auto& code : system.status) code.store(status_untouched);
    system.done.store(false);
    // The lists are moved into the thread, so later changes to the selection do not reach a
    // running job. The old thread must have been joined by now: assigning over a joinable
    // std::thread terminates the program.
    install_thread = std::thread(&System::install, &system, std::move(plugins), std::move(scripts), true);
}

void InstallerUI::poll_install() {
    // Read before the codes. In the other order a slot could be read as running just before the
    // job finished, and the end would be handled with an outdated code and no failure noted.
    const bool done = system.done.load();
    std::array<int, slot_count> codes{};
    for (int i = 0; i < slot_count; ++i) codes[i] = system.status[i].load();
    std::string text;
    // Holds the last failed slot, or -1 for none. With failures in slots 1 and 3 the status text
    // lists both, but the retry question names slot 3.
    int failed = -1;
    for (int i = 0; i < slot_count; ++i) {
        const std::string& label = system.labels[i];
        if (codes[i] == status_untouched) continue;
        if (codes[i] == status_running) {
            text +=
                std::string("Installing ") + product_for_host + " " + label + std::string(progress_dots, '.') + "\n";
        } else if (codes[i] == status_installed) {
            text += product_version_title(label) + " installed.\n";
            // Takes the slot out of the selection, so a retry installs only what is left. If slot
            // 0 succeeds and slot 1 fails, the next job gets a path for slot 1 alone.
            selected[i] = false;
        } else {
            text += product_version_title(label) + " failed to install!\n";
            failed = i;
        }
    }
    text += "\n";
    status_label.set_text(text);

    if (done) {
        // The timer goes before any question is asked. The popup runs modally, and a tick during
        // it could enter this branch again and ask twice.
        event_manager::instance()->remove_event(timer_handler_id);
        pages[3].remove_timer(1);
        // The job has already set its done flag, so little waiting is expected; the join frees
        // install_thread for the next start.
        if (install_thread.joinable()) install_thread.join();
        // A retry's first tick replaces this.
        status_label.set_text(text + "\n\nClick Finish to close the installer.");
        if (failed < 0) {
            installing_header.set_text(std::string(product_for_host) + " was successfully installed.");
            cancel_button.set_text("Finish");
            finished = true;
        } else if (question("Failed to install", retry_question_text(system.labels[failed], codes[failed]),
                            msg_buttons_yes_no) == 1) {
            // Starts over with the slots still selected; finished stays unset, so Cancel goes on
            // asking for confirmation.
            start_install();
        } else {
            installing_header.set_text(std::string("Some components of ") + product_for_host +
                                       " were not correctly installed.");
            cancel_button.set_text("Finish");
            finished = true;
        }
    }
    progress_dots = progress_dots == 3 ? 0 : progress_dots + 1;
}

// Wraps a member function in a lambda that holds this window and the method pointer, so one method
// can serve several widgets and tell them apart by info.source.
void InstallerUI::bind_handler(widget& w, event_type type, void (InstallerUI::*handler)(const event_info&)) {
    event_manager::instance()->add_event(&w, this, type,
                                         [this, handler](const event_info& info) { (this->*handler)(info); });
}

// Blocks until the popup is closed, so it can live on the stack. The callers treat 0 as staying in
// the wizard and 1 as a yes to retrying.
int InstallerUI::ask(std::string_view title, const std::string& text, msg_button_type buttons) {
    message_popup popup({360, 200});
    popup.create(this, title, text, buttons);
    return popup.show_modal();
}

}  // namespace installer
