#pragma once
// The panel script's commands, as the scripting engine hands them to `execute`.

#include <cstdint>
#include <string>

#include "plugin/host/es_extension.h"

namespace quorix {

class EffectsPopup;

// Runs one command against the plug-in's object (null while there is none); returns an
// ES_ERR_* code. May throw: `execute` is the boundary.
int32_t run_script_command(EffectsPopup* popup, const ES_TaggedData* argv, int32_t argc, ES_TaggedData* result);

// `execute` itself: run_script_command with every failure turned into ES_ERR_GENERAL and
// the failure's message as a string result, for the engine to raise in the script. Shows no
// box: the panel tells the user in its alert.
int32_t execute_script(EffectsPopup* popup, const ES_TaggedData* argv, int32_t argc, ES_TaggedData* result) noexcept;

// The status text "requeststatus" answers (the pictures re-encoded at a quarter of their size).
std::string request_status_text();

// Text results are handed out in buffers from this allocator; the engine frees them through
// ESFreeMem.
char* new_script_text(const char* text, std::size_t size);
void free_script_text(char* text);

}  // namespace quorix
