#include "plugin/core/crash_dump.h"

namespace quorix::crash {

namespace {

constexpr wchar_t product[] = L"Quorix";
constexpr int version_major = 1;
constexpr int version_minor = 0;
constexpr int version_build = 118;

// Appends into a caller's array, cutting at its end. Formatting by hand instead of through
// swprintf keeps the result the same on every C runtime (the wide %s differs between them)
// and defined when the text does not fit.
template <std::size_t N>
class fixed_text {
public:
    explicit fixed_text(wchar_t (&out)[N]) : out_(out) { out_[0] = L'\0'; }

    fixed_text& text(const wchar_t* s) {
        while (s && *s) put(*s++);
        return *this;
    }

    // A non-negative number, zero-padded to at least width digits.
    fixed_text& number(unsigned long value, int width = 1) {
        wchar_t digits[24];
        int count = 0;
        do {
            digits[count++] = static_cast<wchar_t>(L'0' + value % 10);
            value /= 10;
        } while (value != 0 && count < 24);
        for (int pad = width - count; pad > 0; --pad) put(L'0');
        while (count > 0) put(digits[--count]);
        return *this;
    }

    std::size_t length() const { return length_; }

private:
    void put(wchar_t c) {
        if (length_ + 1 >= N) return;
        out_[length_++] = c;
        out_[length_] = L'\0';
    }

    wchar_t (&out_)[N];
    std::size_t length_ = 0;
};

unsigned long clamp(int value) { return value < 0 ? 0ul : static_cast<unsigned long>(value); }

// The root without separators at its end; an empty root stays empty.
template <std::size_t N>
void copy_root(wchar_t (&out)[N], const wchar_t* root) {
    fixed_text<N> text(out);
    text.text(root);
    std::size_t length = text.length();
    while (length > 0 && (out[length - 1] == L'\\' || out[length - 1] == L'/')) out[--length] = L'\0';
}

}  // namespace

void build_maker_folder(wchar_t (&out)[folder_capacity], const wchar_t* root) {
    wchar_t trimmed[folder_capacity];
    copy_root(trimmed, root);
    fixed_text<folder_capacity>(out).text(trimmed).text(L"\\Keldane");
}

void build_folder(wchar_t (&out)[folder_capacity], const wchar_t* root) {
    wchar_t maker[folder_capacity];
    build_maker_folder(maker, root);
    fixed_text<folder_capacity>(out).text(maker).text(L"\\Error Logs");
}

void build_product_tag(wchar_t (&out)[tag_capacity]) {
    fixed_text<tag_capacity>(out)
        .text(product)
        .text(L"_v")
        .number(version_major)
        .text(L".")
        .number(version_minor)
        .text(L".")
        .number(version_build);
}

void build_file(wchar_t (&out)[file_capacity], const wchar_t* folder, const dump_time& time, unsigned long process_id,
                unsigned long thread_id) {
    wchar_t tag[tag_capacity];
    build_product_tag(tag);
    fixed_text<file_capacity>(out)
        .text(folder)
        .text(L"\\")
        .text(tag)
        .text(L"-")
        .number(clamp(time.year), 4)
        .number(clamp(time.month), 2)
        .number(clamp(time.day), 2)
        .text(L"-")
        .number(clamp(time.hour), 2)
        .number(clamp(time.minute), 2)
        .number(clamp(time.second), 2)
        .text(L"-")
        .number(process_id)
        .text(L"-")
        .number(thread_id)
        .text(L".dmp");
}

void build_message(wchar_t (&out)[message_capacity], const wchar_t* file) {
    fixed_text<message_capacity>(out)
        .text(L"Please compress the following file and contact support (")
        .text(support_address)
        .text(L"):\n\n")
        .text(file);
}

}  // namespace quorix::crash
