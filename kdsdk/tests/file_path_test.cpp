/*
 * Checks how file_path joins, splits and converts paths, working on text alone without touching
 * the disk. Most tests run a table of inputs and expected results through p, and compare paths
 * with paths so that both sides get the same separators. The last tests leave the tables and cover
 * conversion between UTF-8, wide and native text.
 */
#include "kdsdk/file_path.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using kdsdk::file_path;

// Cases are written with Windows separators; building a path from UTF-8 fixes them to the
// platform's own, so one table serves both flavours.
file_path p(const char* text) { return file_path(text); }

// An empty side adds no separator: with an empty base the result stays relative even when the
// other part begins with one.
TEST(FilePath, AppendJoinsWithExactlyOneSeparator) {
    const struct {
        const char* base;
        const char* other;
        const char* joined;
    } cases[] = {
        {"C:\\a", "b", "C:\\a\\b"},
        {"C:\\a\\", "\\b", "C:\\a\\b"},
        {"C:\\a\\", "b", "C:\\a\\b"},
        {"C:\\a", "\\b", "C:\\a\\b"},
        {"", "b", "b"},
        {"", "\\b", "b"},
        {"C:\\a", "", "C:\\a"},
        {"C:\\a", "\\\\b", "C:\\a\\\\b"},  // only one leading separator is dropped
        {"C:\\a", "b\\c.png", "C:\\a\\b\\c.png"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(p(c.base).append(p(c.other)), p(c.joined)) << c.base << " + " << c.other;
    }
}

TEST(FilePath, StemIsTheContainingFolder) {
    const struct {
        const char* path;
        const char* stem;
    } cases[] = {
        {"C:\\a\\b", "C:\\a"}, {"C:\\a\\b\\", "C:\\a"},
        {"C:\\a\\", "C:"},     {"C:", ""},
        {"name.txt", ""},      {"", ""},
        {"\\a", ""},           {"\\", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(p(c.path).stem(), p(c.stem)) << c.path;
    }
}

TEST(FilePath, FilenameWithAndWithoutExtension) {
    const struct {
        const char* path;
        const char* with_extension;
        const char* without_extension;
    } cases[] = {
        {"C:\\x\\shot.final.png", "shot.final.png", "shot.final"},
        {"C:\\x\\folder\\", "folder", "folder"},
        {"plain", "plain", "plain"},
        {"C:\\x\\.hidden", ".hidden", ""},
        {"C:\\dir.d\\file", "file", "file"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(p(c.path).filename(true), p(c.with_extension)) << c.path;
        EXPECT_EQ(p(c.path).filename(false), p(c.without_extension)) << c.path;
    }
}

// The answer comes without its dot. A dot in a folder name does not count, and a name that ends in
// a dot has an empty extension.
TEST(FilePath, ExtensionIsTextAfterTheLastDotOfTheLastComponent) {
    const struct {
        const char* path;
        const char* extension;
    } cases[] = {
        {"C:\\x\\shot.final.png", "png"}, {"C:\\dir.d\\file", ""}, {"file", ""}, {"C:\\x\\a.", ""},
        {"C:\\x\\.qxs", "qxs"},           {"a.tar.gz", "gz"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(p(c.path).extension(), c.extension) << c.path;
    }
}

// The new extension goes behind the old one instead of replacing it, and the call supplies the
// dot.
TEST(FilePath, AddExtensionKeepsAnExistingOne) {
    EXPECT_EQ(p("C:\\x\\a.png").add_extension("jpg"), p("C:\\x\\a.png.jpg"));
    EXPECT_EQ(p("C:\\x\\a").add_extension("qxs"), p("C:\\x\\a.qxs"));
}

TEST(FilePath, TextFromOutsideGetsThePlatformSeparator) {
    const file_path from_utf8("C:/Users/me/Documents/x.png");
    const file_path from_wide(L"C:/Users/me/Documents/x.png");
    EXPECT_EQ(from_utf8, from_wide);
    // No separator of the other platform may remain, or later splitting and joining would miss it.
    EXPECT_EQ(from_utf8.native().find(kdsdk::foreign_separator), kdsdk::path_string::npos) << from_utf8.to_string();
    EXPECT_EQ(from_utf8.filename(), file_path("x.png"));
    EXPECT_EQ(from_utf8.stem().filename(), file_path("Documents"));
}

// Unlike the constructors, from_native changes nothing, so a foreign separator in a name stays as
// it is.
TEST(FilePath, NativeTextIsTakenAsItIs) {
    kdsdk::path_string raw = {'a', kdsdk::foreign_separator, 'b'};
    EXPECT_EQ(file_path::from_native(raw).native(), raw);
}

TEST(FilePath, NonAsciiTextSurvivesTheNativeForm) {
    // The name mixes three-byte and four-byte UTF-8 sequences; the four-byte one needs two units
    // where native text is UTF-16.
    const std::string name = "Captures\\\xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x8E\xAC.png";
    const file_path path(name);
    EXPECT_EQ(file_path(path.to_string()), path);
    EXPECT_EQ(path.filename(false).to_string(), "\xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x8E\xAC");
    EXPECT_EQ(path.extension(), "png");
}

// The casts choose between the narrow and the wide constructor; each must accept null without
// reading through it.
TEST(FilePath, NullTextIsTheEmptyPath) {
    EXPECT_TRUE(file_path(static_cast<const char*>(nullptr)).empty());
    EXPECT_TRUE(file_path(static_cast<const wchar_t*>(nullptr)).empty());
}

}  // namespace
