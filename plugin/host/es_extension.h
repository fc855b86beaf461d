#pragma once
// The scripting engine's external-object interface: a library loaded by a script exports these
// C functions. Arguments and results travel as tagged values.

#include <stdint.h>

#include "plugin/host/ae_general.h"

#ifdef __cplusplus
extern "C" {
#endif

// Value types of a tagged value.
enum {
    ES_TYPE_UNDEFINED = 0,
    ES_TYPE_DOUBLE = 3,
    ES_TYPE_STRING = 4,     // zero-terminated UTF-8
    ES_TYPE_INTEGER = 123,  // 32-bit, in the low four bytes
    ES_TYPE_SCRIPT = 125    // zero-terminated UTF-8 script text the engine evaluates
};

// Error codes a script function returns.
enum {
    ES_ERR_OK = 0,
    ES_ERR_GENERAL = 1,       // the call failed; the engine raises a script error
    ES_ERR_BAD_ARGUMENT = 20  // wrong argument count or type
};

// 16 bytes, little-endian: the data, then the type, then four unused bytes.
typedef struct ES_TaggedData {
    union {
        double number;
        int32_t integer;
        char* string;
        uint64_t raw;
    } data;
    int32_t type;
    int32_t filler;
} ES_TaggedData;

#ifdef __cplusplus
static_assert(sizeof(ES_TaggedData) == 16, "tagged values are 16 bytes");
#endif

// Returns the library's function list: names separated by commas, each optionally followed
// by an argument signature. The text stays owned by the library.
typedef char*(AE_CALL* ES_InitializeFunc)(const ES_TaggedData** argv, int32_t argc);
typedef int32_t(AE_CALL* ES_GetVersionFunc)(void);
typedef void(AE_CALL* ES_TerminateFunc)(void);
// Frees text a script function handed back (a result of type string or script).
typedef void(AE_CALL* ES_FreeMemFunc)(void* buffer);
// A script function: argc arguments in, one result out, an ES_ERR_* code back.
typedef int32_t(AE_CALL* ES_ScriptFunc)(ES_TaggedData* argv, int32_t argc, ES_TaggedData* result);

#ifdef __cplusplus
}
#endif
