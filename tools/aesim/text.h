#pragma once
// UTF-8 and wide text for the simulated host (which stands apart from the SDK it tests).

#include <string>
#include <string_view>

namespace aesim {

std::string to_utf8(std::wstring_view wide);
std::wstring to_wide(std::string_view utf8);

}  // namespace aesim
