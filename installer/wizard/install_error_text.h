#pragma once
// The text the installer wizard shows for a slot whose install ended with an error code
// (the Windows and macOS engines share the codes and this table).

#include <string>

namespace installer {

// UTF-8; any code the table does not name gets the general "Unkown error" text (spelt as the
// installers have always shown it).
std::string install_error_text(int code);

}  // namespace installer
