#pragma once
// The panel script's commands, as the scripting engine hands them to `execute`.

#include <cstdint>

#include "plugin/host/es_extension.h"

namespace quorix {

// Runs one command; returns an ES_ERR_* code. May throw: `execute` is the boundary.
int32_t run_script_command(const ES_TaggedData* argv, int32_t argc, ES_TaggedData* result);

// Text results are handed out in buffers from this allocator; the engine frees them through
// ESFreeMem.
char* new_script_text(const char* text, std::size_t size);
void free_script_text(char* text);

}  // namespace quorix
