#!/usr/bin/env python3
"""Writes hand-made hostile inputs for every fuzz target into OUT/<target>/, for the long run
to start from: cut headers, foreign magic, counts and lengths far past the input, ranges that
wrap, streams that inflate past their recorded size (bounded, so a seed stays cheap), names
that climb out of the destination or name a device, and text the list grammars never write.

    hostile_seeds.py OUT
"""
import os
import struct
import sys
import zlib

U32_MAX = 0xFFFFFFFF
U64_MAX = 0xFFFFFFFFFFFFFFFF


def u32(v):
    return struct.pack("<I", v & U32_MAX)


def u64(v):
    return struct.pack("<Q", v & U64_MAX)


def i64(v):
    return struct.pack("<q", v)


# ---- chunk files -------------------------------------------------------------------------

CHUNK = b"KDCHF\0\0\x01"
CHUNK_OLD = b"KDCFH\0\0\x01"


def record(tag, value, length=None):
    return u32(tag) + u32(len(value) if length is None else length) + value


def chunk_seeds():
    two = record(1, u32(1)) + record(3, b"C:/Capture")
    return {
        "empty": b"",
        "header_cut_1": CHUNK[:1],
        "header_cut_5": CHUNK[:5],
        "header_cut_7": CHUNK[:7],
        "header_only": CHUNK,
        "bad_magic": b"KDCHG\0\0\x01" + two,
        "bad_version": b"KDCHF\0\0\x02" + two,
        "lower_case_magic": b"kdchf\0\0\x01" + two,
        "older_header": CHUNK_OLD + two,
        "record_header_cut": CHUNK + u32(1) + b"\x04\x00",
        "tag_only": CHUNK + u32(1),
        "length_max": CHUNK + record(1, b"abc", U32_MAX),
        "length_sign_bit": CHUNK + record(1, b"abc", 0x80000000),
        "length_past_end_by_one": CHUNK + record(1, b"abcd", 5),
        "length_past_end_later": CHUNK + two + record(2, b"xy", 0x7FFFFFFF),
        "tag_zero": CHUNK + record(0, b"1234") + two,
        "tag_max": CHUNK + record(U32_MAX, b"1234") + two,
        "empty_records": CHUNK + b"".join(record(t, b"") for t in range(1, 13)),
        "short_ints": CHUNK + b"".join(record(t, b"\x01\x02") for t in range(1, 13)),
        "text_with_zero": CHUNK + record(3, b"abc\0../../etc") + record(7, b"\0"),
        "same_tag_many": CHUNK + b"".join(record(3, bytes([65 + i % 26]) * (i % 7)) for i in range(200)),
        "garbage_tail": CHUNK + two + b"\xff" * 7,
    }


# ---- settings records (the target puts the chunk header in front) --------------------------

def settings_seeds():
    ints = lambda tag, v: record(tag, struct.pack("<i", v))
    full = (ints(1, 1) + ints(2, 4) + record(3, b"/tmp/capture") + record(4, b"\x01") +
            record(5, i64(1700000000)) + record(7, b"F5") + ints(8, 0x74) +
            ints(9, 1) + ints(10, 0) + ints(11, 1) + ints(12, 0))
    return {
        "full": full,
        "climbing_folder": record(3, b"../../../../etc/cron.d"),
        "backslash_folder": record(3, b"..\\..\\Windows\\System32"),
        "drive_folder": record(3, b"C:\\Users\\x\\..\\..\\"),
        "device_folder": record(3, b"\\\\.\\PhysicalDrive0"),
        "folder_with_zero": record(3, b"safe\0../../escape"),
        "folder_long": record(3, b"a/" * 1900),
        "folder_bad_utf8": record(3, b"\xff\xfe\xc0\xaf\xed\xa0\x80"),
        "extreme_ints": b"".join(ints(t, v) for t, v in
                                 [(1, -1), (2, 0x7FFFFFFF), (8, -2147483648), (9, -1), (12, 99)]),
        "news_extremes": record(5, i64(-(1 << 63))) + record(5, i64((1 << 63) - 1)),
        "news_short": record(5, u32(5)),
        "resolution_empty": record(4, b""),
        "resolution_long": record(4, b"\x02" * 9),
        "unknown_tags": record(6, b"six") + record(13, b"x") + record(0, b"zero") + full,
        "repeated": full * 3,
        "huge_length": record(3, b"abc", U32_MAX),
        "cut_record": full[:-3],
    }


# ---- packages ----------------------------------------------------------------------------

PACK_MAGIC = u32(0x1A5E646B)


def name(text):
    b = text if isinstance(text, bytes) else text.encode("utf-8")
    return u32(len(b)) + b


def package(folders, files, magic=PACK_MAGIC):
    """files: list of dicts with name, data (packed bytes) and optional size, packed, offset,
    ctime, mtime overrides."""
    header = magic + u32(len(folders)) + b"".join(name(f) for f in folders) + u32(len(files))
    table_len = len(header) + sum(32 + len(f["name"] if isinstance(f["name"], bytes)
                                            else f["name"].encode("utf-8")) for f in files)
    body = b""
    table = b""
    for f in files:
        data = f.get("data", b"")
        offset = f.get("offset", table_len + len(body))
        table += (name(f["name"]) + u32(f.get("size", f.get("plain", 0))) +
                  u32(f.get("packed", len(data))) + u32(offset) +
                  i64(f.get("ctime", 1600000000)) + i64(f.get("mtime", 1600000000)))
        body += data
    return header + table + body


def packed(plain):
    return {"data": zlib.compress(plain, 9), "plain": len(plain)}


def file_entry(n, plain=b"hello", **over):
    e = {"name": n, **packed(plain)}
    e.update(over)
    return e


def package_seeds():
    seeds = {
        "magic_cut": PACK_MAGIC[:3],
        "magic_only": PACK_MAGIC,
        "bad_magic": package([], [file_entry("a.txt")], magic=u32(0x1A5E646C)),
        "empty": package([], []),
        "folder_count_max": PACK_MAGIC + u32(U32_MAX),
        "folder_name_length_max": PACK_MAGIC + u32(1) + u32(U32_MAX) + b"abc",
        "file_count_max": PACK_MAGIC + u32(0) + u32(U32_MAX) + name("a") + b"\0" * 28,
        "file_name_length_max": PACK_MAGIC + u32(0) + u32(1) + u32(U32_MAX) + b"a" * 40,
        "file_record_cut": package([], [file_entry("a.txt")])[:30],
        "packed_past_end": package([], [file_entry("a.txt", packed=U32_MAX)]),
        "offset_past_end": package([], [file_entry("a.txt", offset=U32_MAX)]),
        "offset_wraps": package([], [file_entry("a.txt", offset=0xFFFFFFF0, packed=0x20)]),
        "offset_into_table": package([], [file_entry("a.txt", offset=4)]),
        "size_zero_stream_full": package([], [file_entry("a.txt", b"x" * 1000, size=0)]),
        "size_max_stream_short": package([], [file_entry("a.txt", size=U32_MAX)]),
        "size_empty_packed_zero": package([], [{"name": "e", "size": 100}]),
        "stream_raw_deflate": package([], [{"name": "r", "data": zlib.compress(b"abc")[2:-4], "size": 3}]),
        "stream_gzip": package([], [{"name": "g", "data": b"\x1f\x8b\x08\0\0\0\0\0\0\x03" + zlib.compress(b"abc")[2:], "size": 3}]),
        # Bombs within bounds: a megabyte from a kilobyte, once as recorded, once recorded small.
        "bomb_as_recorded": package([], [file_entry("zeros", b"\0" * (1 << 20))]),
        "bomb_recorded_small": package([], [file_entry("zeros", b"\0" * (1 << 20), size=100)]),
        "times_extreme": package([], [file_entry("t1", ctime=-(1 << 63), mtime=(1 << 63) - 1),
                                      file_entry("t2", ctime=-1, mtime=-62135596801),
                                      file_entry("t3", ctime=253402300800, mtime=1 << 40)]),
        "duplicate_names": package([], [file_entry("a"), file_entry("a", b"second"), file_entry("A")]),
        "file_over_folder": package(["d"], [file_entry("d")]),
        "folder_over_file": package(["x"], [])[:-4] + u32(0),
        "file_in_missing_folder": package([], [file_entry("missing\\f.txt")]),
        "nested": package(["a", "a\\b", "a\\b\\c"], [file_entry("a\\b\\c\\f"), file_entry("a/b/g")]),
        "name_too_long": package([], [file_entry("n" * 300)]),
        "path_too_long": package(["\\".join(["d" * 200] * 30)], []),
    }
    climbing = ["..", "../x", "..\\x", "a/../../x", "a\\..\\..\\x", "./../x", "/etc/x", "\\x",
                "\\\\server\\share\\x", "C:\\x", "C:x", "a:stream", "x\0y", ". .", "...", ".. ",
                "a/./b", "a//b", "a\\", "", "con", "AUX.txt", "nul.tar.gz", "lpt1", "COM9 .log",
                "conin$", "\xc0\xae\xc0\xae/x", "%2e%2e/x", "a/b/../../../x"]
    for i, n in enumerate(climbing):
        seeds["file_name_%02d" % i] = package([], [file_entry(n.encode("utf-8", "surrogateescape"))])
        seeds["folder_name_%02d" % i] = package([n.encode("utf-8", "surrogateescape")], [file_entry("ok")])
    whole = zlib.compress(b"0123456789" * 50, 9)
    seeds["stream_cut"] = package([], [{"name": "c", "data": whole[: len(whole) // 2], "size": 500}])
    seeds["stream_garbage_after"] = package([], [{"name": "c", "data": whole + b"\xde\xad" * 20, "size": 500}])
    # The second file claims the first one's bytes: both records use one stream.
    shared = zlib.compress(b"shared", 9)
    table_len = len(PACK_MAGIC) + 8 + 2 * (32 + 3)
    seeds["two_files_one_range"] = package([], [{"name": "one", "data": shared, "size": 6},
                                                {"name": "two", "packed": len(shared), "size": 6,
                                                 "offset": table_len}])
    return seeds


# ---- blob cache index (the data file beside it is 64 KiB) ---------------------------------

DATA_SIZE = 64 * 1024


def fnv1a_64(text):
    h = 0xCBF29CE484222325
    for b in text.encode("utf-8"):
        h = ((h ^ b) * 0x100000001B3) & U64_MAX
    return h


def stored_key(key):
    return key.encode("utf-8")[-128:] + str(fnv1a_64(key)).encode()


def slot(key, offset, size, index, last_used=1.0e9, stored=1.0e9, in_use=1, raw_key=None):
    k = raw_key if raw_key is not None else stored_key(key)
    field = (k + b"\0" * 152)[:152] if len(k) < 152 else k[:152]
    return (field + u64(offset) + u64(size) + struct.pack("<d", last_used) + struct.pack("<d", stored) +
            u64(index) + u32(in_use) + b"\0" * 4)


def index(limit, slots, count=None, pad=0):
    return (b"KDMPC\0\0\0" + u64(limit) + u64(len(slots) if count is None else count) +
            b"".join(slots) + b"\0" * (200 * pad))


def blob_seeds():
    ok = [slot("one", 0, 100, 0), slot("two", 100, 50, 1), slot("three", 150, 10, 2)]
    nan = float("nan")
    inf = float("inf")
    return {
        "magic_cut": b"KDMPC",
        "header_cut": b"KDMPC\0\0\0" + u64(1 << 20),
        "bad_magic": index(1 << 20, ok).replace(b"KDMPC", b"KDMPD", 1),
        "three": index(1 << 20, ok, pad=3),
        "count_max": index(1 << 20, ok, count=U64_MAX),
        "count_one_past": index(1 << 20, ok, count=4),
        "count_times_slot_wraps": index(1 << 20, ok, count=(U64_MAX // 200) + 2),
        "limit_zero": index(0, ok),
        "limit_one": index(1, ok),
        "limit_max_plus_one": index((4095 << 20) + 1, ok),
        "limit_max": index(4095 << 20, ok),
        "range_wraps": index(1 << 20, [slot("one", DATA_SIZE - 1, U64_MAX, 0)]),
        "range_past_end": index(1 << 20, [slot("one", DATA_SIZE - 10, 11, 0)]),
        "range_at_end": index(1 << 20, [slot("one", DATA_SIZE - 10, 10, 0)]),
        "offset_past_end": index(1 << 20, [slot("one", DATA_SIZE + 1, 1, 0)]),
        "size_zero": index(1 << 20, [slot("one", 0, 0, 0)]),
        "overlap": index(1 << 20, [slot("one", 0, 100, 0), slot("two", 50, 100, 1)]),
        "same_offset": index(1 << 20, [slot("one", 0, 100, 0), slot("two", 0, 100, 1)]),
        "same_key": index(1 << 20, [slot("one", 0, 100, 0), slot("one", 200, 100, 1)]),
        "slot_field_wrong": index(1 << 20, [slot("one", 0, 100, 7)]),
        "times_nan": index(1 << 20, [slot("one", 0, 100, 0, last_used=nan)]),
        "times_inf": index(1 << 20, [slot("one", 0, 100, 0, stored=-inf)]),
        "times_negative": index(1 << 20, [slot("one", 0, 100, 0, last_used=-1e300), slot("two", 100, 1, 1, last_used=1e300)]),
        "key_unterminated": index(1 << 20, [slot("", 0, 100, 0, raw_key=b"k" * 160)]),
        "key_empty": index(1 << 20, [slot("", 0, 100, 0, raw_key=b"")]),
        "key_longest": index(1 << 20, [slot("", 0, 100, 0, raw_key=b"k" * 148)]),
        "gaps": index(1 << 20, [slot("one", 0, 100, 0), slot("x", 0, 0, 1, in_use=0), slot("two", 100, 5, 2)]),
        "cut_mid_slot": index(1 << 20, ok)[:24 + 200 + 77],
        "tail_bytes": index(1 << 20, ok) + b"\x01" * 37,
    }


# ---- list files --------------------------------------------------------------------------

def list_seeds():
    return {
        "long_line": ("glow" * 1000).encode(),
        "crlf": b"glow\r\n-tint\r\nfast = gaussian blur # tint\r\n",
        "cr_only": b"glow\r-tint\rx\r",
        "zero_bytes": b"glo\0w\n-ti\0nt\n\0\n",
        "bom": b"\xef\xbb\xbfglow\n\xef\xbb\xbf-tint\n",
        "bad_utf8": b"caf\xc3\n\xff\xfe\n\xc0\xaf\n",
        "upper_non_ascii": "CAFÉ\nCafé\ncafé = café # café\n".encode(),
        "only_marks": b"-\n=\n#\n = \n # \n-#\n=#=\n- x\n",
        "nested_marks": b"a=b=c\na = b # c # d\n-glow # tint\nalias = -minus\n-a=b\nc#sharp\nx # \n",
        "blank_and_tabs": b"\t\n   \n\tglow\t\n  x  \n",
        "many_shortcuts": b"".join(b"L%d = glow\n" % i for i in range(30)),
        "shortcut_labels": "= glow\nlabel =\n label with = sign = tint\nÜber = Café\n==\n x = x \n".encode(),
        "padded_names": b" padded \n  padded  = \n p =  padded \n",
    }


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    sets = {
        "fuzz_chunk_file": chunk_seeds(),
        "fuzz_settings_file": settings_seeds(),
        "fuzz_unpack_memory": package_seeds(),
        "fuzz_unpack_file": package_seeds(),
        "blob_cache_index_fuzzer": blob_seeds(),
        "fuzz_effect_lists": list_seeds(),
    }
    for target, seeds in sets.items():
        folder = os.path.join(out, target)
        os.makedirs(folder, exist_ok=True)
        for seed_name, data in seeds.items():
            with open(os.path.join(folder, seed_name), "wb") as f:
                f.write(data)
        print("%s: %d hostile seeds" % (target, len(seeds)))


if __name__ == "__main__":
    main()
