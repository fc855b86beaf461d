// For the node check of the preset script: reads one path per line, each written as hex
// bytes, and writes the script built for it the same way, one per line. Hex on both sides, so
// that a path or script holding line breaks or any other byte crosses intact.

#include <iostream>
#include <string>

#include "plugin/core/apply_text.h"

namespace {

std::string from_hex(const std::string& hex) {
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

std::string to_hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

}  // namespace

int main() {
    std::string line;
    while (std::getline(std::cin, line)) std::cout << to_hex(quorix::preset_script(from_hex(line))) << '\n';
    return 0;
}
