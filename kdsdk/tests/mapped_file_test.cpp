/*
 * Checks kdsdk::mapped_file against real files in a test folder. The tests prepare or leave out a
 * file, build a mapping and look at its base, size, mode and opened state, then often read the
 * file again to see what reached the disk. Writable mappings sit in inner blocks so that their
 * destructors have run before the file is read back. Two states matter throughout: closed, with no
 * base and opened() false, and open without a view, where opened() and size() still answer but
 * base() is null until map succeeds.
 */
#include "kdsdk/mapped_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation_fixture.h"

namespace {

class MappedFile : public qx_found::temp_folder_test {};

TEST_F(MappedFile, WritableWithSizeAndTruncateGivesZeros) {
    // The old text has 31 characters against the 8 asked for, so the final read fails if either
    // the old bytes or the old length survive.
    write(at("m"), "previous content that is longer");
    {
        // The last argument drops the old content. The false before it asks for a view at once;
        // true in that place opens the file without one.
        kdsdk::mapped_file m(at("m"), true, 8, false, true);
        ASSERT_NE(m.base(), nullptr);
        EXPECT_TRUE(m.opened());
        EXPECT_EQ(m.size(), 8u);
        EXPECT_EQ(m.mode(), kdsdk::mapped_file::writable_mode);
        for (int i = 0; i < 8; ++i) EXPECT_EQ(m.base()[i], 0) << i;
    }
    EXPECT_EQ(read(at("m")), std::string(8, '\0'));
}

TEST_F(MappedFile, WritesReachTheFileAndReadBack) {
    {
        kdsdk::mapped_file m(at("w"), true, 16);  // created
        ASSERT_NE(m.base(), nullptr);
        std::memcpy(m.base(), "0123456789abcdef", 16);
    }
    EXPECT_EQ(read(at("w")), "0123456789abcdef");
    // No size is given, so the mapping takes the file's own length, the 16 bytes written above.
    kdsdk::mapped_file r(at("w"), false);
    ASSERT_NE(r.base(), nullptr);
    EXPECT_EQ(r.size(), 16u);
    EXPECT_EQ(r.mode(), kdsdk::mapped_file::read_only);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.base()), 16), "0123456789abcdef");
}

TEST_F(MappedFile, LargerSizeGrowsAWritableFile) {
    write(at("g"), "abc");
    {
        // Truncation is not asked for, so the 3 old bytes stay and the file grows to 10, the 7
        // added bytes reading as zeros.
        kdsdk::mapped_file m(at("g"), true, 10);
        ASSERT_NE(m.base(), nullptr);
        EXPECT_EQ(m.base()[0], 'a');
    }
    EXPECT_EQ(read(at("g")), std::string("abc") + std::string(7, '\0'));
}

TEST_F(MappedFile, FailuresLeaveItClosed) {
    write(at("empty"), "");
    write(at("short"), "abc");
    struct {
        const char* name;
        kdsdk::mapped_file file;
    } cases[] = {
        {"missing read-only", kdsdk::mapped_file(at("missing"), false)},
        {"empty file", kdsdk::mapped_file(at("empty"), false)},
        {"read-only larger than file", kdsdk::mapped_file(at("short"), false, 100)},
        {"no path", kdsdk::mapped_file(kdsdk::file_path(), true, 8)},
        {"folder missing", kdsdk::mapped_file(at("no/such/file"), true, 8)},
    };
    for (auto& c : cases) {
        EXPECT_EQ(c.file.base(), nullptr) << c.name;
        EXPECT_FALSE(c.file.opened()) << c.name;
        EXPECT_EQ(c.file.size(), 0u) << c.name;
    }
    // Failing must leave the disk alone too: a read-only opening creates no file, and asking for
    // 100 bytes does not lengthen the one that has 3.
    EXPECT_FALSE(exists(at("missing")));
    EXPECT_EQ(read(at("short")), "abc");
}

TEST_F(MappedFile, MapWindowAnswersTheAlignedOffset) {
    std::string content(300000, '\0');
    // 4096 is not a multiple of 251, so the pattern does not line up from page to page. A view
    // that is off by one page shows values shifted by 80 and the comparison fails.
    for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i % 251);
    write(at("win"), content);

    kdsdk::mapped_file m(at("win"), false, 0, true);
    EXPECT_TRUE(m.opened());
    EXPECT_EQ(m.base(), nullptr);  // no view yet
    EXPECT_EQ(m.size(), content.size());

    // Deliberately unaligned. Rounded down to a multiple of 4096 this is 196608, which puts the
    // wanted byte 3395 bytes into the view.
    const std::uint64_t offset = 200003;
    const std::uint64_t aligned = m.map(offset, 1000);
    ASSERT_NE(m.base(), nullptr);
    EXPECT_LE(aligned, offset);
    EXPECT_EQ(aligned % 4096, 0u);
    // base() points at the aligned offset, not the requested one, so a caller has to add the
    // difference before reading.
    EXPECT_EQ(std::memcmp(m.base() + (offset - aligned), content.data() + offset, 1000), 0);

    // Mapping again replaces the earlier view.
    const std::uint64_t again = m.map(5, 10);
    EXPECT_EQ(again, 0u);
    EXPECT_EQ(std::memcmp(m.base() + 5, content.data() + 5, 10), 0);
}

TEST_F(MappedFile, MapOutsideTheMappingFailsWithoutClosingTheFile) {
    write(at("small"), "0123456789");
    kdsdk::mapped_file m(at("small"), false);
    ASSERT_NE(m.base(), nullptr);
    // The file has 10 bytes. In the last case 4 + (2^64 - 3) wraps round to 1, so a check that
    // merely adds offset and length and compares the sum with the size would let it through.
    const struct {
        const char* what;
        std::uint64_t offset, length;
    } bad[] = {
        {"length past the end", 4, 100},
        {"offset at the end", 10, 1},
        {"offset past the end", 11, 0},
        {"range overflowing", 4, ~0ull - 2},
    };
    for (const auto& b : bad) {
        // Zero alone does not mean failure: map(6, 4) below succeeds and answers 0 as well,
        // because 6 rounds down to the start of the file. Only base() tells the two apart.
        EXPECT_EQ(m.map(b.offset, b.length), 0u) << b.what;
        EXPECT_EQ(m.base(), nullptr) << b.what;
        EXPECT_TRUE(m.opened()) << b.what;
        EXPECT_EQ(m.size(), 10u) << b.what;
        // The file is still there to map again.
        EXPECT_EQ(m.map(6, 4), 0u) << b.what;
        ASSERT_NE(m.base(), nullptr) << b.what;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(m.base()) + 6, 4), "6789") << b.what;
    }
    m.close();
    EXPECT_EQ(m.map(0, 1), 0u);  // closed stays closed
    EXPECT_EQ(m.base(), nullptr);
}

TEST_F(MappedFile, NamedOpenings) {
    write(at("named"), "previous");
    {
        kdsdk::mapped_file zeroed = kdsdk::mapped_file::create_zeroed(at("named"), 4);
        ASSERT_NE(zeroed.base(), nullptr);
        EXPECT_EQ(zeroed.mode(), kdsdk::mapped_file::writable_mode);
        zeroed.base()[1] = 'x';
    }
    // The length is passed because the text holds zero bytes; without it the string would end at
    // the first one and be empty.
    EXPECT_EQ(read(at("named")), std::string("\0x\0\0", 4));
    {
        kdsdk::mapped_file grown = kdsdk::mapped_file::open_writable(at("named"), 6);
        ASSERT_NE(grown.base(), nullptr);
        EXPECT_EQ(grown.size(), 6u);
        grown.base()[5] = 'y';
    }
    // With no size given the file keeps the 6 bytes it grew to above.
    kdsdk::mapped_file kept = kdsdk::mapped_file::open_writable(at("named"));
    EXPECT_EQ(kept.size(), 6u);
    kept.close();
    kdsdk::mapped_file r = kdsdk::mapped_file::open_read_only(at("named"));
    ASSERT_NE(r.base(), nullptr);
    EXPECT_EQ(r.mode(), kdsdk::mapped_file::read_only);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.base()), 6), std::string("\0x\0\0\0y", 6));
    EXPECT_EQ(kdsdk::mapped_file::open_read_only(at("absent")).base(), nullptr);
    EXPECT_FALSE(exists(at("absent")));
}

TEST_F(MappedFile, MoveHandsOverTheMapping) {
    write(at("mv"), "moved");
    kdsdk::mapped_file a(at("mv"), false);
    ASSERT_NE(a.base(), nullptr);
    kdsdk::mapped_file b(std::move(a));
    EXPECT_EQ(a.base(), nullptr);  // NOLINT(bugprone-use-after-move)
    ASSERT_NE(b.base(), nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.base()), 5), "moved");
    kdsdk::mapped_file c;
    // Move assignment into a closed object, a separate path from the move constructor used for b.
    c = std::move(b);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(c.base()), 5), "moved");
    c.close();
    EXPECT_EQ(c.base(), nullptr);
    EXPECT_FALSE(c.opened());
}

}  // namespace
