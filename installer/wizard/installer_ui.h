#pragma once
// The installer's only window: a fixed-size wizard that introduces the product, lets the user
// choose the host versions (and a custom pair of folders) to install into, shows a summary,
// runs the install job on a thread of its own while it polls the job's progress, and ends
// with the result, a retry question on failure, and Finish. Shared by the Windows and the
// macOS installer; the engine is the platform's `installer::System`.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <thread>

#include "installer/wizard/install_engine.h"
#include "installer/wizard/installer_button.h"
#include "kdsdk/file_path.h"
#include "kdsdk/ui/bitmap.h"
#include "kdsdk/ui/widgets/check_box.h"
#include "kdsdk/ui/widgets/generic_panel.h"
#include "kdsdk/ui/widgets/scroll_bar.h"
#include "kdsdk/ui/widgets/text_label.h"
#include "kdsdk/ui/window.h"

namespace installer {

inline constexpr int wizard_width = 500;
inline constexpr int wizard_height = 360;
inline constexpr int page_count = 4;

// "Quorix for After Effects " followed by the slot label.
std::string product_version_title(std::string_view label);
// The retry question for a job that failed in a slot with a code.
std::string retry_question_text(std::string_view label, int code);
// The summary of the chosen targets: per selected slot its label, plug-in and script folder.
std::string summary_text(const std::array<bool, slot_count>& selected,
                         const std::array<kdsdk::file_path, slot_count>& plugin_folders,
                         const std::array<std::string, slot_count>& labels,
                         const kdsdk::file_path& custom_plugin_folder, const kdsdk::file_path& custom_script_folder);
// The script folder of a found plug-in folder: "Scripts" beside it.
kdsdk::file_path script_folder_of(const kdsdk::file_path& plugin_folder);

class InstallerUI : public kdsdk::ui::window {
public:
    InstallerUI();
    // Waits for a running install job.
    ~InstallerUI() override;

    void apply_styles();
    void draw();
    void set_page(int page);
    void button_clicked(const kdsdk::ui::event_info& info);
    void choose_custom_folder(const kdsdk::ui::event_info& info);
    void start_install();
    void poll_install();
    void bind_handler(kdsdk::ui::widget& w, kdsdk::ui::event_type type,
                      void (InstallerUI::*handler)(const kdsdk::ui::event_info&));

    // Asks the user a question in a message popup over the wizard and answers its result
    // (1 for the first button). Replaceable, so a test can answer without a modal run.
    std::function<int(std::string_view title, const std::string& text, kdsdk::ui::msg_button_type buttons)> question;

    System system;
    std::thread install_thread;
    kdsdk::ui::bitmap banner;
    std::array<kdsdk::ui::generic_panel, page_count> pages;
    std::uint32_t timer_handler_id = 0;
    kdsdk::ui::text_label title_label;
    kdsdk::ui::text_label intro_label;
    kdsdk::ui::text_label summary_header;
    kdsdk::ui::text_label summary_label;
    kdsdk::ui::text_label installing_header;
    int current_page = 0;
    InstallerButton back_button, next_button, cancel_button;
    std::array<bool, slot_count> selected{};
    std::array<kdsdk::file_path, slot_count> plugin_folders;
    std::array<kdsdk::ui::check_box, slot_count> version_boxes;
    kdsdk::file_path custom_plugin_folder, custom_script_folder;
    InstallerButton plugin_path_button, script_path_button;
    kdsdk::ui::text_label custom_plugin_label, custom_script_label;
    kdsdk::ui::text_label versions_header;
    kdsdk::ui::generic_panel summary_panel;
    kdsdk::ui::scroll_bar summary_scroll{kdsdk::ui::scroll_vertical, false};
    kdsdk::ui::text_label status_label;
    bool finished = false;

private:
    int ask(std::string_view title, const std::string& text, kdsdk::ui::msg_button_type buttons);
};

// Dots (0 to 3) appended to the running lines; advances on every tick of any wizard.
extern int progress_dots;

}  // namespace installer
