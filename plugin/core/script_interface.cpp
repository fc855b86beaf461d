/*
 * Turns a command word from the scripting engine into a status reply or an action on the popup.
 * execute_script wraps run_script_command and turns its exceptions into an error code with a
 * message. The status request is answered before the popup is looked at, so it works with a null
 * one; the other words go through a table to an action code. Text results are heap buffers from
 * new_script_text and must go back through free_script_text.
 */
#include "plugin/core/script_interface.h"

#include <cstring>
#include <exception>
#include <new>
#include <vector>

#include "plugin/core/effects_popup.h"
#include "plugin/core/panel/panel_pictures.h"
#include "plugin/core/panel/status_text.h"
#include "plugin/core/picture_scale.h"

namespace quorix {

namespace {

void set_undefined(ES_TaggedData* result) {
    if (!result) return;
    result->data.raw = 0;
    result->type = ES_TYPE_UNDEFINED;
}

void set_integer(ES_TaggedData* result, int value) {
    if (!result) return;
    result->data.raw = 0;
    result->data.integer = value;
    result->type = ES_TYPE_INTEGER;
}

// The message travels as a string result beside the error code, for the engine to raise.
void fail_with(ES_TaggedData* result, const char* message) {
    // Set first, so that if the allocation below throws, the result does not claim to hold a
    // string.
    set_undefined(result);
    if (!result) return;
    const std::size_t size = std::strlen(message);
    result->data.string = new_script_text(message, size);
    result->type = ES_TYPE_STRING;
}

}  // namespace

std::string request_status_text() {
    std::vector<std::vector<std::uint8_t>> pictures;
    for (const panel_png& p : panel_pictures()) pictures.push_back(quarter_size_png(p.data, p.size));
    return status_text(current_shortcut_choice(), pictures);
}

int32_t run_script_command(EffectsPopup* popup, const ES_TaggedData* argv, int32_t argc, ES_TaggedData* result) {
    // A bad argument returns with result untouched.
    if (!argv || argc < 1 || argv[0].type != ES_TYPE_STRING || !argv[0].data.string) return ES_ERR_BAD_ARGUMENT;
    // Words are compared exactly, case and length included.
    const char* word = argv[0].data.string;
    auto is = [word](const char* name) { return std::strcmp(word, name) == 0; };

    if (is("requeststatus")) {
        // Answered from the files alone: the panel is built also where the plug-in never
        // started its interface.
        const std::string text = request_status_text();
        if (result) {
            result->data.raw = 0;
            result->data.string = new_script_text(text.data(), text.size());
            result->type = ES_TYPE_SCRIPT;
        }
        return ES_ERR_OK;
    }
    // Exactly the word and one value: the read of argv[1] below relies on this check.
    if (is("shortcut") && argc != 2) return ES_ERR_BAD_ARGUMENT;

    struct command {
        const char* word;
        int code;
    };
    static const command commands[] = {
        {"shortcut", palette_save},      {"news", palette_news_count}, {"screenshot", palette_screenshot},
        {"export", palette_export_menu}, {"gallery", palette_gallery}, {"preferences", palette_preferences},
        {"logo", palette_news_page},
    };
    const command* found = nullptr;
    for (const command& c : commands)
        if (is(c.word)) found = &c;
    // An unknown word and a missing popup look the same to the script: -1 with a success code, not
    // an error.
    if (!found || !popup) {
        set_integer(result, -1);
        return ES_ERR_OK;
    }
    switch (found->code) {
    case palette_save:
        // Stored before the action runs, so palette_save sees the new choice.
        popup->settings().shortcut = shortcut_argument(argv[1]);
        popup->perform_action(palette_save);
        set_undefined(result);
        break;
    case palette_news_count: set_integer(result, popup->perform_action(palette_news_count)); break;
    case palette_preferences:
        popup->perform_action(palette_preferences);
        // Read after the action returns, so the reply carries the choice as it stands then.
        set_integer(result, popup->settings().shortcut);
        break;
    default:
        popup->perform_action(found->code);
        set_undefined(result);
        break;
    }
    return ES_ERR_OK;
}

int32_t execute_script(EffectsPopup* popup, const ES_TaggedData* argv, int32_t argc, ES_TaggedData* result) noexcept {
    try {
        try {
            return run_script_command(popup, argv, argc, result);
        } catch (const std::exception& e) {
            // Copying the message can itself throw; the outer handler catches that, not the catch
            // beside this one.
            fail_with(result, e.what());
        } catch (...) {
            fail_with(result, "Quorix: the command failed");
        }
    } catch (...) {
        // No memory even for the message: the engine still learns of the failure.
        set_undefined(result);
    }
    return ES_ERR_GENERAL;
}

char* new_script_text(const char* text, std::size_t size) {
    // size leaves out the terminator: three characters take four zeroed bytes, the last staying
    // zero.
    char* buffer = new char[size + 1]();
    if (size) std::memcpy(buffer, text, size);
    return buffer;
}

// Array delete, to match new[] above; null is accepted.
void free_script_text(char* text) { delete[] text; }

}  // namespace quorix
