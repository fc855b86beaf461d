/*
 * Checks the record file byte by byte and call by call, in read, write and measure mode. The
 * reader is mostly fed bytes built by hand with header and put_record, and the writer's output is
 * compared with such bytes, so a mistake shared by both sides cannot hide. A file is an eight-byte
 * header followed by records of a 32-bit tag, a 32-bit length and the value, without padding. The
 * value method works in both directions: it appends in write mode and looks a tag up in read mode.
 * A writer puts its file in place at commit or, failing that, in its destructor, which is why many
 * writers sit in an inner block that ends before the file is read.
 */
#include "kdsdk/chunk_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kdsdk/tests/support/scratch_folder.h"

using kdsdk::chunk_file;
using namespace qx_test;

namespace {

// The letters can be swapped to build a foreign header; the three bytes after them stay 0, 0, 1,
// which makes eight bytes with the five default letters.
bytes header(std::string_view letters = "KDCHF") {
    bytes b = text_bytes(letters);
    for (std::uint8_t tail : {0, 0, 1}) b.push_back(tail);
    return b;
}

void put_record(bytes& b, std::uint32_t tag, const bytes& value) {
    put32(b, tag);
    put32(b, static_cast<std::uint32_t>(value.size()));
    append(b, value);
}

// Takes the length separately from the value so that a test can write a length field that lies
// about the bytes behind it.
void put_record(bytes& b, std::uint32_t tag, std::uint32_t length, const bytes& value) {
    put32(b, tag);
    put32(b, length);
    append(b, value);
}

// Tags read_next hands out until it answers 0.
std::vector<std::uint32_t> walk(const kdsdk::file_path& path) {
    chunk_file f(path, chunk_file::read_mode);
    std::vector<std::uint32_t> tags;
    while (std::uint32_t t = f.read_next()) tags.push_back(t);
    // Asks once more after the loop has seen 0, so a reader that starts over or runs on past the
    // end is caught.
    EXPECT_EQ(f.read_next(), 0u) << "the end must stay the end";
    return tags;
}

}  // namespace

TEST(ChunkFile, WriterProducesTheExactTwentyEightBytes) {
    scratch_folder dir;
    {
        chunk_file f(dir.path("effects_settings"), chunk_file::write_mode);
        int one = 1;
        std::string empty;
        EXPECT_TRUE(f.value(1, one));
        EXPECT_TRUE(f.value(3, empty));
        EXPECT_TRUE(f.commit());
    }
    // The count is 8 for the header, 8 + 4 for the int and 8 + 0 for the empty string, 28 in all.
    // Integers are stored with the low byte first, and an empty string still gets its record.
    const bytes expected = {'K', 'D', 'C', 'H', 'F', 0, 0, 1,              //
                            1,   0,   0,   0,   4,   0, 0, 0, 1, 0, 0, 0,  //
                            3,   0,   0,   0,   0,   0, 0, 0};
    EXPECT_EQ(read_bytes(dir.at("effects_settings")), expected);
    // Only the target remains: the temporary file was moved, not copied.
    EXPECT_EQ(tree(dir.root()), std::vector<std::string>{"effects_settings"});
}

// A header that is not accepted makes the file look empty instead of raising an error. The same
// two good records follow each header, so an empty walk can only be the header's doing.
TEST(ChunkFile, HeaderDecidesWhetherAnyRecordIsRead) {
    struct row {
        const char* what;
        bytes head;
        bool readable;
    };
    const row rows[] = {
        {"current letters", header("KDCHF"), true},
        {"older letter order", header("KDCFH"), true},
        {"other letters", header("KDCHX"), false},
        {"other version", {'K', 'D', 'C', 'H', 'F', 0, 0, 2}, false},
        {"reserved byte set", {'K', 'D', 'C', 'H', 'F', 1, 0, 1}, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        scratch_folder dir;
        bytes file = r.head;
        put_record(file, 7, {1, 2, 3});
        // A record of length 0 is still a record and its tag must be handed out.
        put_record(file, 9, {});
        write_bytes(dir.at("f"), file);
        const std::vector<std::uint32_t> expected =
            r.readable ? std::vector<std::uint32_t>{7, 9} : std::vector<std::uint32_t>{};
        EXPECT_EQ(walk(dir.path("f")), expected);
    }
}

TEST(ChunkFile, ShortEmptyOrMissingFilesHoldNoRecords) {
    scratch_folder dir;
    write_bytes(dir.at("header_only"), header());
    bytes seven = header();
    // Seven bytes are one short of a header, so the reader must check the size before it compares.
    seven.pop_back();
    write_bytes(dir.at("seven"), seven);
    write_bytes(dir.at("empty"), {});
    for (const char* name : {"header_only", "seven", "empty", "missing"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(walk(dir.path(name)).empty());
    }
    EXPECT_FALSE(std::filesystem::exists(dir.at("missing"))) << "read mode must not create";
}

TEST(ChunkFile, RecordRunningPastTheEndEndsTheFileThere) {
    // Lengths that a 32-bit sum would wrap back inside the file must fail the same way.
    struct row {
        const char* what;
        std::uint32_t length;
        bytes value;
    };
    // Record 1 fills bytes 8 to 19, so the second record's value starts at 28 and the file ends at
    // 40. In 32 bits, 28 + 0xFFFFFFF8 wraps to 20 and 28 + 0xFFFFFFEC wraps to 8, both inside the
    // file. A bounds check that adds before comparing would accept them and could walk the same
    // records again.
    const row rows[] = {
        {"one byte past the end", 0, {1, 2, 3}},
        {"all ones", 0xFFFFFFFFu, {1, 2, 3}},
        {"wraps to the start", 0xFFFFFFF8u, {1, 2, 3}},
        {"wraps to the next record", 0xFFFFFFECu, {1, 2, 3}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        scratch_folder dir;
        bytes file = header();
        put_record(file, 1, {9, 9, 9, 9});
        bytes rest = r.value;
        // A well-formed record with tag 3 lies within the bad one's bytes; a reader that tried to
        // resume after the damage would report it.
        put_record(rest, 3, {5});
        // Length 0 here stands for: everything after the length field, plus one byte.
        put_record(file, 2, r.length ? r.length : std::uint32_t(rest.size() + 1), rest);
        write_bytes(dir.at("f"), file);
        EXPECT_EQ(walk(dir.path("f")), std::vector<std::uint32_t>{1});
    }
    scratch_folder dir;
    bytes cut = header();
    put_record(cut, 1, {9});
    // The tag is complete but only two of the four length bytes are there, so fewer than the eight
    // bytes of a record head remain.
    append(cut, bytes{2, 0, 0, 0, 1, 0});  // a record cut inside its length field
    write_bytes(dir.at("f"), cut);
    EXPECT_EQ(walk(dir.path("f")), std::vector<std::uint32_t>{1});
}

TEST(ChunkFile, ReadNextExposesTheRecordInPlace) {
    scratch_folder dir;
    bytes file = header();
    put_record(file, 4, {1});  // an odd length leaves the next record unaligned
    // The first record takes bytes 8 to 16, so this one starts at 17 and its value at 25. Reading
    // its fields must not depend on alignment.
    put_record(file, 5, {0x78, 0x56, 0x34, 0x12, 0xEF, 0xCD, 0xAB, 0x89});
    write_bytes(dir.at("f"), file);

    chunk_file f(dir.path("f"), chunk_file::read_mode);
    ASSERT_EQ(f.read_next(), 4u);
    ASSERT_EQ(f.length(), 1u);
    EXPECT_EQ(f.data()[0], 1);
    ASSERT_EQ(f.read_next(), 5u);
    ASSERT_EQ(f.length(), 8u);
    EXPECT_EQ(bytes(f.data(), f.data() + 8), bytes(file.end() - 8, file.end()));
    EXPECT_EQ(f.read_next(), 0u);
    // Once the end is reached the last record must no longer be visible through data and length.
    EXPECT_EQ(f.data(), nullptr);
    EXPECT_EQ(f.length(), 0u);
}

// A lookup takes the last record with the tag that has not been taken yet, so a newer value wins
// over an older one. Each record is given out once: tag 2 answers 20, then 10, then false.
TEST(ChunkFile, RepeatedTagIsHandedOutLastFirstThenNotFound) {
    scratch_folder dir;
    bytes file = header();
    put_record(file, 2, {10, 0, 0, 0});
    put_record(file, 8, {1, 0, 0, 0});
    put_record(file, 2, {20, 0, 0, 0});
    put_record(file, 9, {2, 0, 0, 0});
    write_bytes(dir.at("f"), file);

    chunk_file f(dir.path("f"), chunk_file::read_mode);
    int v = -1;
    ASSERT_TRUE(f.value(2, v));
    EXPECT_EQ(v, 20);
    // Taking a record moves the current position to the one behind it in the file: 9 follows the
    // later tag 2, and 8 follows the earlier one.
    EXPECT_EQ(f.tag(), 9u) << "the current record follows the one taken";
    ASSERT_TRUE(f.value(2, v));
    EXPECT_EQ(v, 10);
    EXPECT_EQ(f.tag(), 8u);
    v = -1;
    EXPECT_FALSE(f.value(2, v));
    // A failed lookup leaves the caller's variable alone, which lets callers set a default
    // beforehand.
    EXPECT_EQ(v, -1);
    EXPECT_FALSE(f.value(6, v));
    // The failed lookups before this must not have used up or hidden the records that were not
    // asked for.
    ASSERT_TRUE(f.value(9, v));
    EXPECT_EQ(v, 2);
    EXPECT_EQ(f.tag(), 0u) << "nothing follows the last record";
}

TEST(ChunkFile, TagWrittenTwiceIsKeptTwiceAndReadBackLastFirst) {
    scratch_folder dir;
    {
        // There is no commit here; the end of the block has to finish the file.
        chunk_file f(dir.path("f"), chunk_file::write_mode);
        int first = 10, second = 20;
        EXPECT_TRUE(f.value(2, first));
        EXPECT_TRUE(f.value(2, second));
    }
    // The writer neither merges nor reorders records with equal tags; the choice between them is
    // left to the reader.
    bytes expected = header();
    put_record(expected, 2, {10, 0, 0, 0});
    put_record(expected, 2, {20, 0, 0, 0});
    EXPECT_EQ(read_bytes(dir.at("f")), expected);

    chunk_file f(dir.path("f"), chunk_file::read_mode);
    int v = 0;
    ASSERT_TRUE(f.value(2, v));
    EXPECT_EQ(v, 20);
    ASSERT_TRUE(f.value(2, v));
    EXPECT_EQ(v, 10);
    EXPECT_FALSE(f.value(2, v));
}

TEST(ChunkFile, ValueReadsTextWholeAndRefusesShortInts) {
    scratch_folder dir;
    bytes file = header();
    // The explicit length 6 keeps the zero byte in the string; without it the text would stop
    // after four characters.
    put_record(file, 3, text_bytes(std::string("C:\\a\0b", 6)));
    put_record(file, 8, {1, 2, 3});               // too short for an int
    // Tag 264 has the same low byte as tag 8, so a lookup that compared only one byte would mix
    // the two up.
    put_record(file, 8 + 256, {7, 0, 0, 0, 99});  // longer records give their first four bytes
    put_record(file, 7, {});
    write_bytes(dir.at("f"), file);

    chunk_file f(dir.path("f"), chunk_file::read_mode);
    std::string text;
    ASSERT_TRUE(f.value(3, text));
    EXPECT_EQ(text, std::string("C:\\a\0b", 6));
    int v = 5;
    EXPECT_FALSE(f.value(8, v));
    EXPECT_EQ(v, 5);
    ASSERT_TRUE(f.value(8 + 256, v));
    EXPECT_EQ(v, 7);
    // The old content shows that an empty record really overwrites the text, and that finding it
    // counts as success.
    text = "x";
    ASSERT_TRUE(f.value(7, text));
    EXPECT_EQ(text, "");
}

TEST(ChunkFile, RoundTripsEveryValueKind) {
    scratch_folder dir;
    const std::string folder = "D:\\Captures\\\xc3\xa9t\xc3\xa9";
    const std::int64_t when = -1234567890123LL;
    {
        chunk_file f(dir.path("s"), chunk_file::write_mode);
        int scheme = -7;
        std::string text = folder;
        const std::uint8_t flag = 1;
        EXPECT_TRUE(f.value(1, scheme));
        EXPECT_TRUE(f.value(3, text));
        EXPECT_TRUE(f.write_chunk(4, &flag, 1));
        EXPECT_TRUE(f.write_chunk(5, &when, sizeof when));
        // The size includes the header and is known before the commit. With the 17-byte folder
        // text it is 8 + 12 + 25 + 9 + 16 = 70.
        EXPECT_EQ(f.size(), 8u + (8 + 4) + (8 + folder.size()) + (8 + 1) + (8 + 8));
    }
    chunk_file f(dir.path("s"), chunk_file::read_mode);
    int scheme = 0;
    std::string text;
    ASSERT_TRUE(f.value(1, scheme));
    EXPECT_EQ(scheme, -7);
    ASSERT_TRUE(f.value(3, text));
    EXPECT_EQ(text, folder);
    EXPECT_EQ(f.tag(), 4u) << "the current record is the one after the record taken";
    // read_next goes on from the current record, here 4, so it steps to 5 and does not start again
    // at the front.
    EXPECT_EQ(f.read_next(), 5u);
}

// New records must gather away from the target until commit swaps the whole file in, so that a
// reader sees either the old file or the complete new one.
TEST(ChunkFile, SaveReplacesTheOldFileOnlyWhenComplete) {
    scratch_folder dir;
    bytes old = header();
    put_record(old, 1, {1, 0, 0, 0});
    write_bytes(dir.at("effects_settings"), old);
    {
        chunk_file f(dir.path("effects_settings"), chunk_file::write_mode);
        int v = 2;
        EXPECT_TRUE(f.value(1, v));
        EXPECT_TRUE(f.value(2, v));
        EXPECT_EQ(read_bytes(dir.at("effects_settings")), old) << "the live file is untouched";
        ASSERT_TRUE(f.commit());
        EXPECT_EQ(walk(dir.path("effects_settings")), (std::vector<std::uint32_t>{1, 2}))
            << "in place as soon as the commit answers";
        // Taking the record here would answer true for data that never reaches the file already in
        // place.
        EXPECT_FALSE(f.value(3, v)) << "a committed file takes no more records";
        EXPECT_TRUE(f.commit()) << "a second commit answers as the first";
    }
    // Read again after the destructor has run: following a commit it must not write a second time
    // or leave a temporary file behind.
    EXPECT_EQ(walk(dir.path("effects_settings")), (std::vector<std::uint32_t>{1, 2}));
    EXPECT_EQ(tree(dir.root()), std::vector<std::string>{"effects_settings"});
}

// Neither a record nor a commit is needed; the destructor alone writes the header.
TEST(ChunkFile, WriterWithoutRecordsLeavesAValidEmptyFile) {
    scratch_folder dir;
    { chunk_file f(dir.path("f"), chunk_file::write_mode); }
    EXPECT_EQ(read_bytes(dir.at("f")), header());
}

TEST(ChunkFile, WriteThatCannotHappenAnswersFalse) {
    scratch_folder dir;
    {
        // Missing parent folders are not created. The failure shows in each call's answer, and
        // nothing may be left on disk.
        chunk_file f(dir.path("no/such/folder/f"), chunk_file::write_mode);
        int v = 1;
        EXPECT_FALSE(f.value(1, v));
        EXPECT_FALSE(f.write_chunk(2, &v, sizeof v));
        EXPECT_FALSE(f.commit());
    }
    EXPECT_TRUE(tree(dir.root()).empty());

    {
        chunk_file f(dir.path("f"), chunk_file::write_mode);
        int v = 1;
        // read_next uses 0 for the end, so a record with that tag would hide itself and whatever
        // follows it.
        EXPECT_FALSE(f.value(0, v)) << "tag 0 would end the file for every reader";
        EXPECT_TRUE(f.value(1, v));
        EXPECT_TRUE(f.commit()) << "a refused record spoils nothing";
    }
    EXPECT_EQ(walk(dir.path("f")), std::vector<std::uint32_t>{1});

    chunk_file reader(dir.path("f"), chunk_file::read_mode);
    int v = 1;
    // A file opened for reading refuses records and commits, and its content stays as it was.
    EXPECT_FALSE(reader.write_chunk(5, &v, sizeof v));
    EXPECT_FALSE(reader.commit());
    EXPECT_EQ(walk(dir.path("f")), std::vector<std::uint32_t>{1});
}

// Measuring runs the same write calls as saving but only adds up sizes: 8 + (8 + 3) + (8 + 4) =
// 31. It has no records to read and nothing to commit.
TEST(ChunkFile, MeasureModeCountsWithoutTouchingTheDisk) {
    scratch_folder dir;
    chunk_file f(dir.path("f"), chunk_file::measure_mode);
    EXPECT_EQ(f.read_next(), 0u);
    EXPECT_TRUE(f.write_chunk(1, "abc", 3));
    int v = 3;
    EXPECT_TRUE(f.value(2, v));
    EXPECT_EQ(f.size(), 8u + 11u + 12u);
    EXPECT_FALSE(f.commit()) << "nothing is written";
    EXPECT_TRUE(tree(dir.root()).empty());
}

TEST(ChunkFile, SaveThatCannotReplaceTheTargetLeavesNoTrace) {
    scratch_folder dir;
    // A folder with something in it occupies the target's name, so the final replacement fails
    // although the writing before it succeeds.
    write_bytes(dir.folder("effects_settings") / "inside", text_bytes("kept"));
    {
        chunk_file f(dir.path("effects_settings"), chunk_file::write_mode);
        int v = 1;
        EXPECT_TRUE(f.value(1, v));
        EXPECT_FALSE(f.commit()) << "the record was written, the file was not";
    }
    // Both the folder's content and the absence of a leftover temporary file are checked, after
    // the writer is gone.
    EXPECT_EQ(tree(dir.root()), (std::vector<std::string>{"effects_settings/", "effects_settings/inside"}));
}

TEST(ChunkFile, EverySaveReplacesThePreviousOne) {
    scratch_folder dir;
    for (int round = 1; round <= 3; ++round) {
        {
            // The inner block ends the writer first; otherwise the reader below would still find
            // the file of the round before.
            chunk_file f(dir.path("effects_settings"), chunk_file::write_mode);
            EXPECT_TRUE(f.value(1, round));
        }
        chunk_file f(dir.path("effects_settings"), chunk_file::read_mode);
        int v = 0;
        EXPECT_TRUE(f.value(1, v));
        EXPECT_EQ(v, round);
    }
}
