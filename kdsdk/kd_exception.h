#pragma once
// The SDK's exception: failures that cannot be handled where they happen. Anything catching
// std::exception sees the message through what().

#include <exception>
#include <string>
#include <string_view>

class kd_exception : public std::exception {
public:
    explicit kd_exception(std::string_view message) : message_(message) {}
    kd_exception(const kd_exception&) = default;
    kd_exception& operator=(const kd_exception&) = default;
    ~kd_exception() override = default;

    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};
