// The dump's folder, file name and message, as filled into the fixed buffers the fault
// handler uses.

#include <gtest/gtest.h>

#include <cwchar>
#include <string>

#include "plugin/core/crash_dump.h"

namespace {

using namespace quorix::crash;

TEST(CrashDumpNames, FolderFileAndMessage) {
    wchar_t folder[folder_capacity];
    build_folder(folder, L"C:\\Users\\ann\\Documents");
    EXPECT_STREQ(folder, L"C:\\Users\\ann\\Documents\\Keldane\\Error Logs");
    // The temporary folder comes with a trailing separator.
    build_folder(folder, L"C:\\Users\\ann\\Temp\\");
    // A separator is added only where the root lacks one, so both roots give a single backslash
    // before Keldane.
    EXPECT_STREQ(folder, L"C:\\Users\\ann\\Temp\\Keldane\\Error Logs");

    wchar_t file[file_capacity];
    // Month, day and time parts are padded to two digits, so 9:05:02 becomes 090502; the last two
    // numbers stay unpadded.
    build_file(file, L"D:\\logs", dump_time{2024, 3, 7, 9, 5, 2}, 1234, 56);
    EXPECT_STREQ(file, L"D:\\logs\\Quorix_v1.0.118-20240307-090502-1234-56.dmp");
    // The largest 32-bit value must print as unsigned; read as signed it would come out as -1.
    build_file(file, L"D:\\logs", dump_time{2023, 12, 31, 23, 59, 59}, 4294967295ul, 0);
    EXPECT_STREQ(file, L"D:\\logs\\Quorix_v1.0.118-20231231-235959-4294967295-0.dmp");

    wchar_t message[message_capacity];
    build_message(message, L"D:\\logs\\x.dmp");
    EXPECT_STREQ(message,
                 L"Please compress the following file and contact support "
                 L"(support@keldane.com):\n\nD:\\logs\\x.dmp");
}

TEST(CrashDumpNames, OverlongTextsAreCutNotOverrun) {
    const std::wstring root(700, L'r');
    // Directly follows the array, so writing even one character too many would replace the '#'.
    struct {
        wchar_t text[folder_capacity];
        wchar_t guard = L'#';
    } folder;
    build_folder(folder.text, root.c_str());
    // The root alone fills the buffer: the subfolders are dropped and the last element keeps the
    // terminator.
    EXPECT_EQ(std::wstring(folder.text), std::wstring(folder_capacity - 1, L'r'));
    EXPECT_EQ(folder.guard, L'#');

    const std::wstring long_file(2000, L'f');
    wchar_t message[message_capacity];
    build_message(message, long_file.c_str());
    // The fixed text comes first, so the cut costs the end of the path.
    EXPECT_EQ(std::wcslen(message), message_capacity - 1);
}

}  // namespace
