#include "plugin/core/script_interface.h"

#include <cstring>
#include <new>

namespace quorix {

int32_t run_script_command(const ES_TaggedData* argv, int32_t argc, ES_TaggedData* result)
{
    if (!argv || argc < 1 || argv[0].type != ES_TYPE_STRING || !argv[0].data.string)
        return ES_ERR_BAD_ARGUMENT;
    // No command is known yet: every one answers -1, as an unknown command does.
    if (result) {
        result->type = ES_TYPE_INTEGER;
        result->data.raw = 0;
        result->data.integer = -1;
    }
    return ES_ERR_OK;
}

char* new_script_text(const char* text, std::size_t size)
{
    char* buffer = new char[size + 1]();
    if (size)
        std::memcpy(buffer, text, size);
    return buffer;
}

void free_script_text(char* text)
{
    delete[] text;
}

}  // namespace quorix
