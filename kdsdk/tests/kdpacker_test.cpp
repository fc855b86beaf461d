#include "kdsdk/kdpacker.h"

#include <gtest/gtest.h>

#include <ctime>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "kdsdk/files.h"
#include "kdsdk/tests/package_fixture.h"
#include "kdsdk/tests/support/scratch_folder.h"

using namespace qx_test;
namespace packer = kdsdk::kdpacker;
using packer::result;

namespace {

constexpr std::int64_t stored_time = 1477932614;

bytes pattern(std::size_t n, unsigned seed, bool compressible) {
    std::mt19937 gen(seed);
    bytes b(n);
    for (std::size_t i = 0; i < n; ++i)
        b[i] = compressible ? static_cast<std::uint8_t>("quorix settings "[i % 16] + (i / 4096) % 3)
                            : static_cast<std::uint8_t>(gen());
    return b;
}

// Unpacks the same package through both entry points, each into its own destination two
// levels below the scratch root, and answers both codes.
struct unpacked {
    result from_file{};
    result from_memory{};
};

unpacked unpack_both(const scratch_folder& dir, const bytes& package) {
    write_bytes(dir.at("package.qxs"), package);
    dir.folder("file/in/dest");
    dir.folder("memory/in/dest");
    unpacked r;
    r.from_file = packer::unpack_files(dir.path("package.qxs"), dir.path("file/in/dest"));
    r.from_memory = packer::unpack_files(package.data(), package.size(), dir.path("memory/in/dest"));
    return r;
}

// The entries a package unpack left in the scratch folder, as unpacked by the file variant,
// after checking that the memory variant left the same and nothing landed beside the
// destinations.
std::vector<std::string> unpacked_tree(const scratch_folder& dir) {
    std::vector<std::string> file_side, memory_side;
    for (const std::string& e : tree(dir.root())) {
        if (e == "file/in/dest/" || e == "memory/in/dest/") continue;
        if (e.rfind("file/in/dest/", 0) == 0) {
            file_side.push_back(e.substr(13));
        } else if (e.rfind("memory/in/dest/", 0) == 0) {
            memory_side.push_back(e.substr(15));
        } else {
            const std::vector<std::string> expected = {"file/", "file/in/", "memory/", "memory/in/", "package.qxs"};
            EXPECT_NE(std::find(expected.begin(), expected.end(), e), expected.end())
                << e << " escaped the destination";
        }
    }
    EXPECT_EQ(file_side, memory_side);
    return file_side;
}

}  // namespace

TEST(Kdpacker, EmptyFolderPacksToTwelveBytesAndUnpacksToNothing) {
    scratch_folder dir;
    dir.folder("src");
    ASSERT_EQ(packer::pack_files(dir.path("src"), dir.path("out.qxs")), result::success);
    const bytes expected = {0x6B, 0x64, 0x5E, 0x1A, 0, 0, 0, 0, 0, 0, 0, 0};
    const bytes package = read_bytes(dir.at("out.qxs"));
    EXPECT_EQ(package, expected);

    scratch_folder out;
    const unpacked r = unpack_both(out, package);
    EXPECT_EQ(r.from_file, result::success);
    EXPECT_EQ(r.from_memory, result::success);
    EXPECT_TRUE(unpacked_tree(out).empty());
}

TEST(Kdpacker, EmptyFileIsStoredAsTheEightByteStreamWithItsTimes) {
    scratch_folder dir;
    write_bytes(dir.folder("src") / "e", {});
    kdsdk::set_file_dates(dir.path("src/e"), stored_time, stored_time + 60);
    const kdsdk::file_info info = kdsdk::get_file_info(dir.path("src/e"));
    ASSERT_EQ(packer::pack_files(dir.path("src"), dir.path("out.qxs")), result::success);

    bytes expected;
    put32(expected, 0x1A5E646B);
    put32(expected, 0);
    put32(expected, 1);
    put32(expected, 1);
    append(expected, "e");
    put32(expected, 0);   // size
    put32(expected, 8);   // packed size
    put32(expected, 45);  // data offset: 12 + 32 + 1
    put64(expected, info.creation_time);
    put64(expected, stored_time + 60);
    append(expected, bytes{0x78, 0xDA, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01});
    const bytes package = read_bytes(dir.at("out.qxs"));
    EXPECT_EQ(package, expected);

    scratch_folder out;
    const unpacked r = unpack_both(out, package);
    EXPECT_EQ(r.from_file, result::success);
    EXPECT_EQ(r.from_memory, result::success);
    EXPECT_EQ(unpacked_tree(out), std::vector<std::string>{"e"});
    EXPECT_EQ(read_bytes(out.at("file/in/dest/e")), bytes{});
    EXPECT_EQ(kdsdk::get_file_info(out.path("memory/in/dest/e")).modification_time, stored_time + 60);
}

TEST(Kdpacker, FoldersAreListedByCodeUnitWithBackslashNames) {
    scratch_folder dir;
    dir.folder("src/alpha");
    dir.folder("src/empty");
    write_bytes(dir.folder("src/Zeta/inner") / "x.txt", text_bytes("x"));
    ASSERT_EQ(packer::pack_files(dir.path("src"), dir.path("out.qxs")), result::success);

    const parsed_package p = parse_package(read_bytes(dir.at("out.qxs")));
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.folders, (std::vector<std::string>{"Zeta", "Zeta\\inner", "alpha", "empty"}));
    ASSERT_EQ(p.files.size(), 1u);
    EXPECT_EQ(p.files[0].name, "Zeta\\inner\\x.txt");
    std::size_t header = 12 + 32 + p.files[0].name.size();
    for (const std::string& f : p.folders) header += 4 + f.size();
    EXPECT_EQ(p.files[0].offset, header) << "data starts right after the table";
}

TEST(Kdpacker, TreeRoundTripsThroughFileAndMemory) {
    struct source_file {
        const char* name;
        bytes content;
    };
    const source_file files[] = {
        {"effects_settings", pattern(61, 1, false)},
        {"empty.txt", {}},
        {"one", {42}},
        {"ScriptUI Panels/Quorix.jsx", pattern(4084, 2, true)},
        {"ScriptUI Panels/slice.bin", pattern(16384, 3, false)},
        {"ScriptUI Panels/deep/slice_and_one.bin", pattern(16385, 4, false)},
        {"ScriptUI Panels/deep/big.txt", pattern(200000, 5, true)},
        {"ScriptUI Panels/deep/several_pieces.bin", pattern(600000, 10, false)},  // written in pieces
        {"\xc3\xa9t\xc3\xa9/na\xc3\xafve.bin", pattern(70000, 6, false)},
    };
    scratch_folder dir;
    dir.folder("src/hollow");
    for (const source_file& f : files) {
        const auto p = dir.at(std::string("src/") + f.name);
        std::filesystem::create_directories(p.parent_path());
        write_bytes(p, f.content);
        kdsdk::set_file_dates(kd(p), stored_time, stored_time + 3600);
    }
    ASSERT_EQ(packer::pack_files(dir.path("src"), dir.path("out.qxs")), result::success);
    const bytes package = read_bytes(dir.at("out.qxs"));
    const parsed_package p = parse_package(package);
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.folders,
              (std::vector<std::string>{"ScriptUI Panels", "ScriptUI Panels\\deep", "hollow", "\xc3\xa9t\xc3\xa9"}));
    std::uint64_t end = 0;
    for (const auto& f : p.files) {
        EXPECT_EQ(f.modification_time, stored_time + 3600) << f.name;
        end = std::max<std::uint64_t>(end, std::uint64_t{f.offset} + f.packed);
    }
    EXPECT_EQ(end, package.size()) << "streams run back to back up to the end";

    scratch_folder out;
    const unpacked r = unpack_both(out, package);
    EXPECT_EQ(r.from_file, result::success);
    EXPECT_EQ(r.from_memory, result::success);
    std::vector<std::string> expected = tree(dir.at("src"));
    EXPECT_EQ(unpacked_tree(out), expected);
    for (const source_file& f : files) {
        for (const char* side : {"file/in/dest/", "memory/in/dest/"}) {
            const std::string at = std::string(side) + f.name;
            EXPECT_EQ(read_bytes(out.at(at)), f.content) << at;
            EXPECT_EQ(kdsdk::get_file_info(out.path(at)).modification_time, stored_time + 3600) << at;
        }
    }
}

TEST(Kdpacker, NamesThatLeaveTheDestinationAreRefused) {
    const std::string refused[] = {
        "",
        "..",
        "a\\..\\..\\x",
        "a/../../x",
        "a\\. .\\..\\x",
        "...",
        "\\rooted",
        "/rooted",
        "\\\\server\\share\\x",
        "C:x",
        "C:\\x",
        "x:stream",
        std::string("a\0b", 3),
        "nul",
        "a\\CON.txt",
        "com1",
    };
    for (const std::string& name : refused) {
        SCOPED_TRACE("name '" + name + "'");
        {
            scratch_folder dir;
            fixture_package pkg;
            pkg.folders = {"ok", name, "after"};
            const unpacked r = unpack_both(dir, pkg.build());
            EXPECT_EQ(r.from_file, result::folder_unavailable);
            EXPECT_EQ(r.from_memory, result::folder_unavailable);
            EXPECT_TRUE(unpacked_tree(dir).empty()) << "the folder made before the refusal is gone";
        }
        {
            scratch_folder dir;
            fixture_package pkg;
            pkg.add_file("first", text_bytes("1"));
            pkg.add_file(name, text_bytes("escaped"));
            pkg.add_file("after", text_bytes("2"));
            const unpacked r = unpack_both(dir, pkg.build());
            EXPECT_EQ(r.from_file, result::file_unavailable);
            EXPECT_EQ(r.from_memory, result::file_unavailable);
            EXPECT_TRUE(unpacked_tree(dir).empty()) << "the file staged before the refusal is gone";
        }
    }
}

TEST(Kdpacker, OddButHarmlessNamesAreKept) {
    scratch_folder dir;
    fixture_package pkg;
    pkg.folders = {".hidden", ".hidden\\a..b"};
    pkg.add_file(".hidden\\a..b\\..x", text_bytes("k"));
    pkg.add_file("console.txt", text_bytes("c"));
    const unpacked r = unpack_both(dir, pkg.build());
    EXPECT_EQ(r.from_file, result::success);
    EXPECT_EQ(r.from_memory, result::success);
    EXPECT_EQ(unpacked_tree(dir),
              (std::vector<std::string>{".hidden/", ".hidden/a..b/", ".hidden/a..b/..x", "console.txt"}));
}

TEST(Kdpacker, DamagedPackagesAnswerTheirCodes) {
    const bytes content = pattern(40000, 7, false);
    auto valid = [&] {
        fixture_package pkg;
        pkg.folders = {"f"};
        pkg.add_file("f\\first", text_bytes("first file"));
        pkg.add_file("f\\data", content);
        return pkg;
    };
    auto with = [&](auto change) {
        fixture_package pkg = valid();
        change(pkg.files[1]);
        return pkg.build();
    };
    bytes magic_only;
    put32(magic_only, 0x1A5E646B);
    bytes folders_only = magic_only;
    put32(folders_only, 0);
    bytes missing_folder = magic_only;
    put32(missing_folder, 2);
    put32(missing_folder, 1);
    append(missing_folder, "a");
    bytes forged_folder = magic_only;
    put32(forged_folder, 1);
    put32(forged_folder, 0xFFFFFFF0u);
    append(forged_folder, "ab");
    bytes forged_file = folders_only;
    put32(forged_file, 1);
    put32(forged_file, 0xFFFFFFFFu);
    append(forged_file, bytes(40, 'x'));
    bytes cut_record = folders_only;
    put32(cut_record, 1);
    put32(cut_record, 3);
    append(cut_record, "abc");
    append(cut_record, bytes(27, 0));
    bytes cut_data = valid().build();
    cut_data.resize(cut_data.size() - 5);

    struct row {
        const char* what;
        bytes package;
        result code;
    };
    using enum result;
    const row rows[] = {
        {"zero magic", bytes(12, 0), bad_magic},
        {"empty", {}, bad_magic},  // an empty file cannot be mapped, and is still no package
        {"three bytes", {0x6B, 0x64, 0x5E}, bad_magic},
        {"no folder count", magic_only, bad_folder_record},
        {"folder record missing", missing_folder, bad_folder_record},
        {"folder name longer than the input", forged_folder, bad_folder_record},
        {"no file count", folders_only, bad_file_record},
        {"file name longer than the input", forged_file, bad_file_record},
        {"file record cut", cut_record, bad_file_record},
        {"input ends inside the data", cut_data, data_unreadable},
        {"data offset past the end", with([](fixture_file& f) { f.offset = 0x7FFFFFFF; }), data_unreadable},
        {"data range wraps 32 bits", with([](fixture_file& f) { f.offset = 0xFFFFFFF0u; }), data_unreadable},
        {"packed size short of the stream",
         with([](fixture_file& f) { f.packed = static_cast<std::uint32_t>(f.stream.size() - 4); }), stream_truncated},
        {"stream ends short of the size", with([](fixture_file& f) { f.size += 1; }), stream_truncated},
        {"stream inflates past the size", with([](fixture_file& f) { f.size -= 1; }), stream_error},
        {"stream inflates past a zero size", with([](fixture_file& f) { f.size = 0; }), stream_error},
        {"not a zlib stream", with([](fixture_file& f) { f.stream = text_bytes("not zlib at all"); }), stream_error},
        {"corrupt deflate data", with([](fixture_file& f) { f.stream[f.stream.size() / 2] ^= 0xFF; }), stream_error},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        scratch_folder dir;
        const unpacked u = unpack_both(dir, r.package);
        EXPECT_EQ(u.from_file, r.code);
        EXPECT_EQ(u.from_memory, r.code);
        EXPECT_TRUE(unpacked_tree(dir).empty()) << "a failed unpack leaves nothing behind";
    }
}

namespace {

// A destination that already holds the user's files, made the same for both entry points.
void fill_destination(const std::filesystem::path& dest) {
    write_bytes(dest / "keep.txt", text_bytes("the user's own"));
    std::filesystem::create_directories(dest / "f");
    write_bytes(dest / "f" / "first", text_bytes("old first"));
}

}  // namespace

TEST(Kdpacker, FailedUnpackLeavesTheDestinationAsItWas) {
    const bytes content = pattern(40000, 9, false);
    auto package = [&](bool damaged) {
        fixture_package pkg;
        pkg.folders = {"f", "new\\deeper"};
        pkg.add_file("f\\first", text_bytes("new first"));
        pkg.add_file("new\\deeper\\x", text_bytes("x"));
        pkg.add_file("added", {});
        fixture_file& last = pkg.add_file("f\\data", content);
        if (damaged) last.stream[last.stream.size() - 1] ^= 0x01;  // one flipped bit of the checksum
        return pkg.build();
    };
    scratch_folder dir;
    const bytes damaged = package(true);
    write_bytes(dir.at("damaged.qxs"), damaged);
    const std::vector<std::string> before = {"f/", "f/first", "keep.txt"};
    for (const char* side : {"file", "memory"}) {
        SCOPED_TRACE(side);
        const auto dest = dir.folder(std::string(side) + "/dest");
        fill_destination(dest);
        const result r = std::string(side) == "file" ? packer::unpack_files(dir.path("damaged.qxs"), kd(dest))
                                                     : packer::unpack_files(damaged.data(), damaged.size(), kd(dest));
        EXPECT_EQ(r, result::stream_error);
        EXPECT_EQ(tree(dest), before) << "no temporary, no new folder, no partial file";
        EXPECT_EQ(read_bytes(dest / "f" / "first"), text_bytes("old first"));
        EXPECT_EQ(read_bytes(dest / "keep.txt"), text_bytes("the user's own"));
    }

    // Missing, the destination is made with its parents, and those go again on failure.
    EXPECT_EQ(packer::unpack_files(damaged.data(), damaged.size(), dir.path("absent/below/dest")),
              result::stream_error);
    EXPECT_FALSE(std::filesystem::exists(dir.at("absent")));

    // The same package whole replaces the user's file of that name and keeps the rest.
    const bytes whole = package(false);
    const auto dest = dir.folder("whole/dest");
    fill_destination(dest);
    ASSERT_EQ(packer::unpack_files(whole.data(), whole.size(), kd(dest)), result::success);
    EXPECT_EQ(tree(dest), (std::vector<std::string>{"added", "f/", "f/data", "f/first", "keep.txt", "new/",
                                                    "new/deeper/", "new/deeper/x"}));
    EXPECT_EQ(read_bytes(dest / "f" / "first"), text_bytes("new first"));
    EXPECT_EQ(read_bytes(dest / "f" / "data"), content);
    EXPECT_EQ(read_bytes(dest / "keep.txt"), text_bytes("the user's own"));
    EXPECT_EQ(kdsdk::get_file_info(kd(dest / "f" / "data")).modification_time, stored_time);
}

TEST(Kdpacker, NothingIsWrittenThroughALinkInTheDestination) {
    scratch_folder dir;
    const auto outside = dir.folder("outside");
    write_bytes(outside / "victim", text_bytes("precious"));
    const auto dest = dir.folder("dest");
    std::error_code ec;
    std::filesystem::create_directory_symlink(outside, dest / "linked", ec);
    if (ec) GTEST_SKIP() << "no folder links here: " << ec.message();
    std::filesystem::create_symlink(outside / "victim", dest / "file_link", ec);
    if (ec) GTEST_SKIP() << "no file links here: " << ec.message();
    std::filesystem::create_symlink(outside / "not_yet", dest / "dangling", ec);
    if (ec) GTEST_SKIP() << "no file links here: " << ec.message();
    const std::vector<std::string> dest_before = tree(dest);

    const struct {
        const char* what;
        std::vector<std::string> folders;
        std::string file;
        result code;
    } cases[] = {
        {"a folder inside a folder link", {"linked\\sub"}, "", result::folder_unavailable},
        {"the folder link itself", {"linked"}, "", result::folder_unavailable},
        {"a file inside a folder link", {}, "linked\\victim", result::file_unavailable},
        {"the file link itself", {}, "file_link", result::file_unavailable},
        {"a dangling link", {}, "dangling", result::file_unavailable},
        {"through the link spelled with '/'", {}, "linked/new", result::file_unavailable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fixture_package pkg;
        pkg.folders = c.folders;
        pkg.add_file("first", text_bytes("1"));
        if (!c.file.empty()) pkg.add_file(c.file, text_bytes("overwritten"));
        const bytes package = pkg.build();
        write_bytes(dir.at("package.qxs"), package);
        EXPECT_EQ(packer::unpack_files(dir.path("package.qxs"), kd(dest)), c.code);
        EXPECT_EQ(packer::unpack_files(package.data(), package.size(), kd(dest)), c.code);
        EXPECT_EQ(tree(outside), std::vector<std::string>{"victim"});
        EXPECT_EQ(read_bytes(outside / "victim"), text_bytes("precious"));
        EXPECT_EQ(tree(dest), dest_before);
        EXPECT_TRUE(std::filesystem::is_symlink(dest / "file_link"));
    }
}

TEST(Kdpacker, AFileThatCannotBeMovedIntoPlaceUndoesTheUnpack) {
    scratch_folder dir;
    const auto dest = dir.folder("dest");
    write_bytes(dest / "locked", text_bytes("old"));
    fixture_package pkg;
    pkg.folders = {"made"};
    pkg.add_file("made\\new", text_bytes("new"));
    pkg.add_file("new", text_bytes("new"));
    pkg.add_file("locked", text_bytes("replaced"));
    const bytes package = pkg.build();
    result r;
    {
        // Windows does not replace a file that is open without delete sharing (the runtime
        // opens files so); POSIX replaces it like any other, and the test has nothing to see.
        std::ifstream holder(dest / "locked", std::ios::binary);
        ASSERT_TRUE(holder.is_open());
        r = packer::unpack_files(package.data(), package.size(), kd(dest));
    }
    if (r == result::success) GTEST_SKIP() << "an open file can be replaced here";
    EXPECT_EQ(r, result::output_write_failed);
    EXPECT_EQ(tree(dest), std::vector<std::string>{"locked"}) << "the files moved before the failure go again";
    EXPECT_EQ(read_bytes(dest / "locked"), text_bytes("old"));
}

TEST(Kdpacker, RecordWithoutStreamIsAnEmptyFileWithTheUnpackTime) {
    scratch_folder dir;
    fixture_package pkg;
    fixture_file& f = pkg.add_file("empty", {});
    f.stream.clear();
    f.size = 123;  // not compared: there is no stream to check it against
    const std::int64_t before = static_cast<std::int64_t>(std::time(nullptr)) - 5;
    const unpacked r = unpack_both(dir, pkg.build());
    EXPECT_EQ(r.from_file, result::success);
    EXPECT_EQ(r.from_memory, result::success);
    EXPECT_EQ(read_bytes(dir.at("file/in/dest/empty")), bytes{});
    EXPECT_GE(kdsdk::get_file_info(dir.path("file/in/dest/empty")).modification_time, before);
}

TEST(Kdpacker, MissingInputsAnswerTen) {
    scratch_folder dir;
    dir.folder("dest");
    EXPECT_EQ(packer::unpack_files(dir.path("no.qxs"), dir.path("dest")), result::package_unavailable);
    dir.folder("src");
    write_bytes(dir.at("src/a"), text_bytes("a"));
    EXPECT_EQ(packer::pack_files(dir.path("src"), dir.path("missing/out.qxs")), result::package_unavailable);
    EXPECT_EQ(packer::pack_files(dir.path("src"), dir.path("dest")), result::package_unavailable)
        << "a folder is in the way";
    EXPECT_EQ(tree(dir.root()), (std::vector<std::string>{"dest/", "src/", "src/a"}));
    EXPECT_EQ(packer::unpack_files(nullptr, 0, dir.path("dest")), result::bad_magic);
}

TEST(Kdpacker, PackReplacesTheOldPackageOnlyWhenComplete) {
    scratch_folder dir;
    write_bytes(dir.folder("src") / "a", pattern(50000, 8, false));
    write_bytes(dir.at("out.qxs"), text_bytes("the old package"));
    ASSERT_EQ(packer::pack_files(dir.path("src"), dir.path("out.qxs")), result::success);
    const bytes package = read_bytes(dir.at("out.qxs"));
    EXPECT_TRUE(parse_package(package).ok);
    EXPECT_EQ(tree(dir.root()), (std::vector<std::string>{"out.qxs", "src/", "src/a"}))
        << "no temporary file is left beside the package";

    // A second pack into the same folder does not pack its own temporary file.
    ASSERT_EQ(packer::pack_files(dir.root().native(), dir.path("out.qxs")), result::success);
    const parsed_package p = parse_package(read_bytes(dir.at("out.qxs")));
    ASSERT_TRUE(p.ok);
    ASSERT_EQ(p.files.size(), 2u);
    for (const auto& f : p.files) EXPECT_TRUE(f.name == "out.qxs" || f.name == "src\\a") << f.name;
}
