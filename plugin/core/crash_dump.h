#pragma once
// Names and texts of the crash dump that a hardware fault in the plug-in leaves behind.
//
// Everything here fills fixed buffers and never allocates: it runs while a fault is being
// handled, when the heap may be the very thing that is broken. A result that does not fit is
// cut short (and still terminated), never overrun.

#include <cstddef>

namespace quorix::crash {

// The product's support address, shown in the message that asks the user to send the dump.
inline constexpr wchar_t support_address[] = L"support@keldane.com";

inline constexpr std::size_t folder_capacity = 512;
inline constexpr std::size_t tag_capacity = 64;
inline constexpr std::size_t file_capacity = 512;
inline constexpr std::size_t message_capacity = 1024;

// The local wall-clock moment of the fault, as the file name shows it.
struct dump_time {
    int year = 0, month = 0, day = 0;
    int hour = 0, minute = 0, second = 0;
};

// root\Keldane\Error Logs. A trailing separator on root is dropped, so a root such as the
// temporary folder (which the system names with one) does not give a doubled backslash.
void build_folder(wchar_t (&out)[folder_capacity], const wchar_t* root);

// root\Keldane: the parent that must exist before the error-log folder can be made.
void build_maker_folder(wchar_t (&out)[folder_capacity], const wchar_t* root);

// "Quorix_v1.0.118".
void build_product_tag(wchar_t (&out)[tag_capacity]);

// folder\Quorix_v1.0.118-YYYYMMDD-HHMMSS-pid-tid.dmp
void build_file(wchar_t (&out)[file_capacity], const wchar_t* folder, const dump_time& time, unsigned long process_id,
                unsigned long thread_id);

// The text of the standard exception the fault becomes: where the dump is and whom to send it.
void build_message(wchar_t (&out)[message_capacity], const wchar_t* file);

}  // namespace quorix::crash
