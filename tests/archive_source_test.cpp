// The emulated DOS over an archive: the directory search and file operations serve members as
// they serve host files, and archives that cannot be read are refused when the pack opens.
#include <gtest/gtest.h>

#include <locale.h>
#include <zlib.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "archive_support.h"
#include "machine/archive_source.h"
#include "machine/machine.h"
#include "program/program.h"
#include "program/catalogue.h"
#include "test_support.h"

namespace {

using archive_support::Format;
using archive_support::Member;
using test_support::TempDir;

std::string random_bytes(std::size_t count, unsigned seed) {
    std::mt19937 generator(seed);
    std::string bytes(count, '\0');
    for (char& c : bytes) {
        c = static_cast<char>(generator() & 0xFF);
    }
    return bytes;
}

class ArchiveSourceTest : public ::testing::Test {
protected:
    // Makes the archive the pack; false (with the reason in `refusal`) when it is refused.
    bool open(const std::filesystem::path& file, const ArchiveLimits& limits = {}) {
        ArchiveOpening opening = open_archive_source(file.string(), limits);
        refusal = opening.reason;
        recognised = opening.recognised;
        left_out = opening.left_out;
        if (!opening.source) {
            return false;
        }
        machine.use_pack_source(std::move(opening.source));
        return true;
    }

    void open_new(Format format, const std::vector<Member>& members) {
        archive_support::write_archive(pack / "pack", format, members);
        ASSERT_TRUE(open(pack / "pack")) << refusal;
    }

    std::vector<std::string> search(const std::string& pattern) {
        std::vector<std::string> names;
        for (std::uint8_t code = machine.dir_search_first(pattern, ATTRIBUTE_ARCHIVE); code == 0; code = machine.dir_search_next()) {
            names.push_back(machine.dir_search_found_name());
        }
        return names;
    }

    // The whole content of the file a DOS name opens, or "<error N>".
    std::string content_through_dos(const std::string& name) {
        machine.dos_io_result();
        const FileHandle handle = machine.file_open(name);
        if (const std::uint8_t code = machine.dos_io_result(); code != 0) {
            return "<error " + std::to_string(code) + ">";
        }
        std::string content;
        std::array<std::uint8_t, 4096> block{};
        while (!machine.file_at_end(handle)) {
            const std::uint16_t got = machine.file_read(handle, block.data(), block.size());
            if (machine.dos_io_result() != 0 || got == 0) {
                content += "<read failed>";
                break;
            }
            content.append(reinterpret_cast<const char*>(block.data()), got);
        }
        machine.file_close(handle);
        return content;
    }

    TempDir pack;
    std::string refusal;
    bool recognised = true;
    std::string left_out;

    Machine machine;
    Program program{machine};
};

// ---- Members as files ----------------------------------------------------------------------

class ArchiveFormatTest : public ArchiveSourceTest, public ::testing::WithParamInterface<Format> {};

// Regular members at any depth, by base name; folders, links, hidden members are no files.
TEST_P(ArchiveFormatTest, RegularMembersAreTheFilesByBaseName) {
    const std::string one = "\x1b[31mONE\r\n" + test_support::sauce_record("Title of one", "Author one");
    const std::string two = random_bytes(70'000, 2);  // longer than one read-ahead window
    open_new(GetParam(), {
                             {"art/", "", AE_IFDIR},
                             {"art/ONE.LIT", one},
                             {"deep/er/two.lit", two},
                             {"TOP.ANS", "top"},
                             {".hidden.lit", "hidden"},
                             {"__MACOSX/art/._ONE.LIT", "resource fork"},
                             {"link.lit", "", AE_IFLNK, "art/ONE.LIT"},
                             {"Long Name.lit", "long"},
                             {"EMPTY.LIT", ""},
                         });
    EXPECT_EQ(search("*.LIT"), (std::vector<std::string>{"EMPTY.LIT", "LONGNA~1.LIT", "ONE.LIT", "TWO.LIT"}));
    EXPECT_EQ(search("*.*"), (std::vector<std::string>{"EMPTY.LIT", "LONGNA~1.LIT", "ONE.LIT", "TOP.ANS", "TWO.LIT"}));
    EXPECT_EQ(content_through_dos("ONE.LIT"), one);
    EXPECT_EQ(content_through_dos("two.lit"), two);  // DOS names ignore case
    EXPECT_EQ(content_through_dos("LONGNA~1.LIT"), "long");
    EXPECT_EQ(content_through_dos("EMPTY.LIT"), "");
    EXPECT_EQ(content_through_dos("LINK.LIT"), "<error 2>");
    EXPECT_EQ(content_through_dos("MISSING.LIT"), "<error 2>");
    EXPECT_EQ(machine.locate_file("ONE.LIT"), "ONE.LIT");
    EXPECT_EQ(machine.locate_file("art"), "");
    EXPECT_EQ(machine.locate_file("MISSING.LIT"), "");

    program.scan_catalogue();
    program.read_sauce_labels();
    ASSERT_EQ(program.catalogue.count(), 4);
    EXPECT_EQ(program.catalogue.entry(3).name, "ONE.LIT");
    EXPECT_EQ(program.catalogue.entry(3).title, "Title of one" + std::string(22, '\0'));
    EXPECT_EQ(program.catalogue.entry(3).author, "Author one" + std::string(6, '\0'));
    EXPECT_EQ(program.catalogue.entry(4).title, test_support::DEFAULT_TITLE);
}

INSTANTIATE_TEST_SUITE_P(Formats, ArchiveFormatTest,
                         ::testing::Values(Format::zip, Format::tar_gz, Format::seven_zip, Format::cpio),
                         [](const auto& format) {
                             switch (format.param) {
                             case Format::zip: return std::string("zip");
                             case Format::tar: return std::string("tar");
                             case Format::tar_gz: return std::string("tar_gz");
                             case Format::seven_zip: return std::string("seven_zip");
                             case Format::cpio: return std::string("cpio");
                             }
                             return std::string("unknown");
                         });

// Members of one base name in different folders are told apart as files of one name that
// differ in case are in a folder: the first in directory order keeps the name, the others get
// aliases, and each name opens its own member.
TEST_F(ArchiveSourceTest, MembersOfOneNameGetAliasesInTheirOrder) {
    open_new(Format::zip, {{"a/X.LIT", "first"}, {"b/x.lit", "lower"}, {"c/X.LIT", "third"}, {"d/Y.LIT", "y"}});
    EXPECT_EQ(search("*.LIT"), (std::vector<std::string>{"X.LIT", "X~1.LIT", "X~2.LIT", "Y.LIT"}));
    EXPECT_EQ(content_through_dos("X.LIT"), "first");
    EXPECT_EQ(content_through_dos("X~1.LIT"), "third");
    EXPECT_EQ(content_through_dos("X~2.LIT"), "lower");
}

// Whatever the order of seeks and reads (forwards, backwards, into the last bytes kept from the
// opening, across their start, past the end), a member reads as its bytes.
TEST_F(ArchiveSourceTest, SeeksAndReadsInAnyOrderGiveTheMembersBytes) {
    const std::string data = random_bytes(300'000, 7);
    open_new(Format::zip, {{"before.bin", random_bytes(5000, 1)}, {"BIG.LIT", data}, {"after.bin", "x"}});
    search("*.*");
    const FileHandle handle = machine.file_open("BIG.LIT");
    ASSERT_EQ(machine.dos_io_result(), 0);
    ASSERT_EQ(machine.file_size(handle), data.size());

    const std::uint32_t size = static_cast<std::uint32_t>(data.size());
    const std::vector<std::pair<std::uint32_t, std::uint16_t>> fixed = {
        {size - 128, 128}, {0, 1000}, {1000, 60000}, {size - 200, 150}, {size - 200, 200}, {size - 1, 10},
        {200'000, 4096},  {10, 10},   {size, 10},    {size - 128, 300},
        {size - 16454, 16454}, {size - 16460, 100}, {0, 10}, {size - 16455, 1},
    };
    std::vector<std::pair<std::uint32_t, std::uint16_t>> steps = fixed;
    std::mt19937 generator(11);
    for (int i = 0; i < 60; ++i) {
        steps.emplace_back(generator() % (size + 100), static_cast<std::uint16_t>(generator() % 20000));
    }
    std::vector<std::uint8_t> buffer(65535);
    for (const auto& [position, count] : steps) {
        machine.file_seek(handle, position);
        const std::uint16_t got = machine.file_read(handle, buffer.data(), count);
        ASSERT_EQ(machine.dos_io_result(), 0) << position;
        const std::size_t expected = position >= size ? 0 : std::min<std::size_t>(count, size - position);
        ASSERT_EQ(got, expected) << position << " " << count;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.data()), got), data.substr(std::min<std::size_t>(position, size), got))
            << position << " " << count;
        EXPECT_EQ(machine.file_at_end(handle), position + got >= size);
    }
    machine.file_close(handle);
}

// Several members open at once each keep their own place in the archive.
TEST_F(ArchiveSourceTest, OpenMembersReadIndependently) {
    const std::string a = random_bytes(150'000, 3);
    const std::string b = random_bytes(150'000, 4);
    open_new(Format::tar_gz, {{"A.LIT", a}, {"B.LIT", b}});
    search("*.LIT");
    const FileHandle first = machine.file_open("A.LIT");
    const FileHandle second = machine.file_open("B.LIT");
    ASSERT_EQ(machine.dos_io_result(), 0);
    std::string read_a;
    std::string read_b;
    std::vector<std::uint8_t> block(10'000);
    while (!machine.file_at_end(first) || !machine.file_at_end(second)) {
        read_a.append(reinterpret_cast<const char*>(block.data()), machine.file_read(first, block.data(), 10'000));
        read_b.append(reinterpret_cast<const char*>(block.data()), machine.file_read(second, block.data(), 7'000));
        ASSERT_EQ(machine.dos_io_result(), 0);
    }
    EXPECT_EQ(read_a, a);
    EXPECT_EQ(read_b, b);
    machine.file_close(first);
    machine.file_close(second);
}

// ---- Archives that cannot be read ----------------------------------------------------------

std::string zip_of(const TempDir& dir, const std::vector<Member>& members) {
    archive_support::write_archive(dir / "whole.zip", Format::zip, members);
    return test_support::read_host_file(dir / "whole.zip");
}

struct RefusalCase {
    const char* name;
    std::string (*bytes)(const TempDir& dir);
    const char* reason;  // part of the refusal's reason
};

const RefusalCase REFUSALS[] = {
    {"truncated",
     [](const TempDir& dir) {
         const std::string whole = zip_of(dir, {{"ART.LIT", random_bytes(100'000, 5)}});
         return whole.substr(0, whole.size() / 2);
     },
     "ART.LIT: "},
    {"corrupt_data",
     [](const TempDir& dir) {
         std::string whole = zip_of(dir, {{"ART.LIT", std::string(20'000, 'a') + random_bytes(20'000, 6)}});
         for (std::size_t i = 200; i < 260; ++i) {
             whole[i] = static_cast<char>(whole[i] ^ 0x5A);
         }
         return whole;
     },
     "ART.LIT: "},
    {"cut_in_a_header",
     [](const TempDir& dir) {
         const std::string whole = zip_of(dir, {{"A.LIT", "a"}, {"B.LIT", random_bytes(1000, 8)}});
         return whole.substr(0, 80);
     },
     "runcated"},
    {"not_an_archive", [](const TempDir&) { return std::string("just some words, no archive at all\n"); }, "not an archive"},
};

class ArchiveRefusalTest : public ArchiveSourceTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(ArchiveRefusalTest, IsRefusedWithItsReason) {
    pack.write("bad.zip", GetParam().bytes(pack));
    EXPECT_FALSE(open(pack / "bad.zip"));
    EXPECT_NE(refusal.find(GetParam().reason), std::string::npos) << refusal;
    EXPECT_EQ(refusal.find('\n'), std::string::npos) << refusal;
}

INSTANTIATE_TEST_SUITE_P(Archives, ArchiveRefusalTest, ::testing::ValuesIn(REFUSALS),
                         [](const auto& refusal_case) { return std::string(refusal_case.param.name); });

// An encrypted member cannot be read without its password, which packview never asks for: it is
// left out, said so, and the other members open.
TEST_F(ArchiveSourceTest, EncryptedMemberIsLeftOutAndTheRestOpen) {
    pack.write("SECRET.LIT", "hidden art");
    pack.write("OPEN.LIT", "open art");
    const std::string command = "cd '" + pack.path().string() + "' && zip -q locked.zip OPEN.LIT && zip -q -P password locked.zip SECRET.LIT";
    if (std::system("command -v zip >/dev/null") != 0) {
        GTEST_SKIP() << "the zip tool is not installed";
    }
    ASSERT_EQ(std::system(command.c_str()), 0);
    ASSERT_TRUE(open(pack / "locked.zip")) << refusal;
    EXPECT_EQ(search("*.LIT"), (std::vector<std::string>{"OPEN.LIT"}));
    EXPECT_EQ(content_through_dos("OPEN.LIT"), "open art");
    EXPECT_EQ(left_out, "left out SECRET.LIT: encrypted");
}

// A member name made to steer a terminal reaches the message as plain characters.
TEST_F(ArchiveSourceTest, RefusalReasonHoldsNoControlCharacters) {
    std::string whole = zip_of(pack, {{"\x1b]0;owned\x07.LIT", std::string(20'000, 'a') + random_bytes(20'000, 6)}});
    for (std::size_t i = 200; i < 260; ++i) {
        whole[i] = static_cast<char>(whole[i] ^ 0x5A);
    }
    pack.write("bad.zip", whole);
    ASSERT_FALSE(open(pack / "bad.zip"));
    EXPECT_NE(refusal.find("?]0;owned?.LIT"), std::string::npos) << refusal;
    for (const char c : refusal) {
        EXPECT_TRUE(c >= 0x20 && c < 0x7F) << static_cast<int>(c);
    }
}

// ---- Names: none dropped without a word ----------------------------------------------------

// A name of any length is a file with an alias, as a long host name is; what is left out (hidden
// members, here one after a backslash, a member without a name, links, a FIFO) is counted, and
// the opening says how many and why.
TEST_F(ArchiveSourceTest, LongNamesAreListedAndWhatIsLeftOutIsSaid) {
    const std::string long_name = std::string(300, 'l') + ".ANS";
    const std::string longer_name = std::string(5000, 'm') + ".ANS";
    open_new(Format::cpio, {
                               {"art/" + long_name, "three hundred"},
                               {"art/" + longer_name, "five thousand"},
                               {"SHORT.ANS", "short"},
                               {"dos\\.hidden.ans", "hidden after a backslash"},
                               {".dot.ans", "hidden"},
                               {"art/", "nameless"},
                               {"link.ans", "", AE_IFLNK, "SHORT.ANS"},
                               {"pipe.ans", "", AE_IFIFO},
                               {"folder/", "", AE_IFDIR},
                           });
    EXPECT_EQ(search("*.ANS"), (std::vector<std::string>{"LLLLLL~1.ANS", "MMMMMM~1.ANS", "SHORT.ANS"}));
    EXPECT_EQ(content_through_dos("LLLLLL~1.ANS"), "three hundred");
    EXPECT_EQ(content_through_dos("MMMMMM~1.ANS"), "five thousand");
    EXPECT_EQ(left_out, "left out 5 members: 2 hidden (names starting with \".\"), 1 without a name, 1 link, "
                        "1 device, FIFO or socket");
    const std::vector<PackFile> files = machine.pack_source().list_files();
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files[0].name, long_name);
    EXPECT_EQ(files[1].name, std::string(NAME_BYTES_KEPT - 4, 'm') + ".ANS");  // shortened, its extension kept
}

TEST_F(ArchiveSourceTest, NothingLeftOutIsSaidAsNothing) {
    open_new(Format::zip, {{"dir/", "", AE_IFDIR}, {"dir/A.ANS", "a"}});
    EXPECT_EQ(left_out, "");
}

constexpr std::uint64_t MIB = std::uint64_t{1} << 20;

ArchiveLimits limits_of(std::uint64_t decoded_bytes, std::uint64_t memory_bytes = 64 * MIB, unsigned seconds = 20) {
    ArchiveLimits limits;
    limits.decoded_bytes = decoded_bytes;
    limits.memory_bytes = memory_bytes;
    limits.processor_seconds = seconds;
    return limits;
}

std::string file_bytes(const TempDir& dir, Format format, const std::vector<Member>& members) {
    return archive_support::archive_bytes(dir.path(), format, members);
}

// ---- Names outside ASCII ----------------------------------------------------------------------

// A ZIP of one stored member named by `name`'s bytes, with or without the flag that says the
// names are UTF-8.
std::string stored_zip(const std::string& name, const std::string& data, bool utf8_flag) {
    const auto put = [](std::string& out, std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
        }
    };
    const std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
    const auto size = static_cast<std::uint32_t>(data.size());
    const std::uint32_t flags = utf8_flag ? 0x0800 : 0;
    std::string local;
    for (const auto& [value, bytes] : std::vector<std::pair<std::uint32_t, int>>{
             {0x04034b50, 4}, {20, 2}, {flags, 2}, {0, 2}, {0, 2}, {0x21, 2}, {crc, 4}, {size, 4}, {size, 4},
             {static_cast<std::uint32_t>(name.size()), 2}, {0, 2}}) {
        put(local, value, bytes);
    }
    local += name + data;
    std::string central;
    for (const auto& [value, bytes] : std::vector<std::pair<std::uint32_t, int>>{
             {0x02014b50, 4}, {20, 2}, {20, 2}, {flags, 2}, {0, 2}, {0, 2}, {0x21, 2}, {crc, 4}, {size, 4}, {size, 4},
             {static_cast<std::uint32_t>(name.size()), 2}, {0, 2}, {0, 2}, {0, 2}, {0, 2}, {0, 4}, {0, 4}}) {
        put(central, value, bytes);
    }
    central += name;
    std::string end;
    for (const auto& [value, bytes] : std::vector<std::pair<std::uint32_t, int>>{
             {0x06054b50, 4}, {0, 2}, {0, 2}, {1, 2}, {1, 2}, {static_cast<std::uint32_t>(central.size()), 4},
             {static_cast<std::uint32_t>(local.size()), 4}, {0, 2}}) {
        put(end, value, bytes);
    }
    return local + central + end;
}

// Every name is read: UTF-8 where the archive says its names are Unicode (a ZIP's flag, 7z), code
// page 437 for a ZIP without the flag (as DOS packers wrote them), the bytes themselves
// otherwise; the DOS name is the alias of it.
TEST_F(ArchiveSourceTest, NamesOutsideAsciiAreRead) {
    struct Case {
        const char* label;
        std::string bytes;
        std::string name;
        std::string alias = "CAF__~1.ANS";  // a byte outside ASCII is a '_' of the alias
    };
    std::string seven_zip;
    {
        // libarchive's writer converts the name from the locale it runs in.
        locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
        ASSERT_NE(utf8, nullptr);
        const locale_t previous = uselocale(utf8);
        seven_zip = file_bytes(pack, Format::seven_zip, {{"art/caf\xc3\xa9.ANS", "seven"}});
        uselocale(previous);
        freelocale(utf8);
    }
    const std::vector<Case> cases = {
        {"zip_flagged_utf8", stored_zip("caf\xc3\xa9.ANS", "flagged", true), "caf\xc3\xa9.ANS"},
        {"zip_cp437", stored_zip("caf\x82.ANS", "dos", false), "caf\xc3\xa9.ANS"},
        {"seven_zip", seven_zip, "caf\xc3\xa9.ANS"},
        // A ustar header names its member in bytes of no stated character set.
        {"tar_bytes", archive_support::tar_gz_stating("caf\xe9.ANS", 5, "latin" + std::string(507 + 1024, '\0')), "caf\xe9.ANS",
         "CAF_~1.ANS"},
    };
    for (const Case& c : cases) {
        pack.write(c.label, c.bytes);
        ASSERT_TRUE(open(pack / c.label)) << c.label << ": " << refusal;
        EXPECT_EQ(left_out, "") << c.label;
        const std::vector<PackFile> files = machine.pack_source().list_files();
        ASSERT_EQ(files.size(), 1u) << c.label;
        EXPECT_EQ(files[0].name, c.name) << c.label;
        const std::vector<std::string> found = search("*.ANS");
        ASSERT_EQ(found.size(), 1u) << c.label;
        EXPECT_EQ(found[0], c.alias) << c.label;
        EXPECT_NE(content_through_dos(found[0]).rfind("<", 0), 0u) << c.label;
    }
}

// ---- Archives damaged in part ----------------------------------------------------------------

struct DamageCase {
    const char* name;
    std::string (*bytes)(const TempDir& dir);
    ArchiveLimits limits;
    std::vector<std::string> files;  // what the directory search finds
    const char* left_out;            // what the opening says
};

const DamageCase DAMAGES[] = {
    // A download cut short: the members before the cut.
    {"truncated_zip",
     [](const TempDir& dir) {
         const std::string whole = zip_of(dir, {{"A.ANS", "first"}, {"B.ANS", "second"}, {"C.ANS", random_bytes(100'000, 5)}});
         return whole.substr(0, whole.size() / 2);
     },
     {}, {"A.ANS", "B.ANS"}, "left out C.ANS and what follows: "},
    // A member over the bound, stored where it can be passed over unread.
    {"member_over_the_bound",
     [](const TempDir& dir) { return zip_of(dir, {{"BIG.ANS", random_bytes(2 * MIB, 3)}, {"SMALL.ANS", "small"}}); },
     limits_of(MIB), {"SMALL.ANS"}, "left out BIG.ANS: 2 MiB (limit 1 MiB)"},
    // A huge sparse member: its stated size is over the bound though it holds little.
    {"sparse_member",
     [](const TempDir& dir) {
         const std::filesystem::path holder = dir / "sparse";
         std::filesystem::create_directory(holder);
         {
             std::ofstream(holder / "HOLE.ANS").put('x');
         }
         std::filesystem::resize_file(holder / "HOLE.ANS", 300 * MIB);
         std::ofstream(holder / "A.ANS") << "after";
         const std::string command = "cd '" + holder.string() + "' && tar --format=gnu -cSf ../sparse.tar HOLE.ANS A.ANS";
         return std::system(command.c_str()) == 0 ? test_support::read_host_file(dir / "sparse.tar") : std::string();
     },
     {}, {"A.ANS"}, "left out HOLE.ANS: 300 MiB (limit 256 MiB)"},
    // A tar whose regular member is named "../": libarchive takes it for a folder and its data for
    // the next header, which it reports damaged (a status to retry): the reading goes on after.
    {"damaged_tar_header",
     [](const TempDir& dir) { return file_bytes(dir, Format::tar, {{"../", "data of a file"}, {"A.ANS", "after"}}); }, {},
     {"A.ANS"}, "damaged at its start (Damaged tar archive): passed over"},
};

class ArchiveDamageTest : public ArchiveSourceTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(ArchiveDamageTest, WhatCanBeReadOpensAndTheRestIsSaid) {
    const std::string bytes = GetParam().bytes(pack);
    if (bytes.empty()) {
        GTEST_SKIP() << "GNU tar is not installed";
    }
    pack.write("damaged", bytes);
    ArchiveLimits limits = GetParam().limits;
    for (const bool isolated : {true, false}) {
        limits.isolated = isolated;
        ASSERT_TRUE(open(pack / "damaged", limits)) << refusal;
        EXPECT_EQ(search("*.*"), GetParam().files);
        EXPECT_EQ(left_out.rfind(GetParam().left_out, 0), 0u) << left_out;
        EXPECT_EQ(left_out.find('\n'), std::string::npos) << left_out;
        for (const std::string& name : GetParam().files) {
            EXPECT_EQ(content_through_dos(name).find('<'), std::string::npos) << name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Archives, ArchiveDamageTest, ::testing::ValuesIn(DAMAGES),
                         [](const auto& damage) { return std::string(damage.param.name); });

// ---- Files that are no archive -------------------------------------------------------------

// Only a real archive format makes a file an archive: no fallback takes an empty file, text, a
// list of files elsewhere (mtree) or another kind of file for an empty archive.
TEST_F(ArchiveSourceTest, FilesWithNoArchiveFormatAreNotArchives) {
    const std::vector<std::pair<const char*, std::string>> files = {
        {"empty", ""},
        {"text", "# Notes\n\nSome words.\n"},
        {"mtree", "#mtree\nSECRET.ANS type=file size=200 contents=/etc/passwd\n"},
        {"png", "\x89PNG\r\n\x1a\n" + random_bytes(100, 3)},
        {"gzip of text", archive_support::gzip("just text, compressed\n")},
    };
    for (const auto& [label, bytes] : files) {
        pack.write("file", bytes);
        EXPECT_FALSE(open(pack / "file")) << label;
        EXPECT_FALSE(recognised) << label << ": " << refusal;
    }
}

// ---- Bounds on what an archive may make the reading do -------------------------------------


std::string seven_zip_asking(const TempDir& dir, std::uint32_t dictionary) {
    return archive_support::seven_zip_asking(dir.path(), dictionary);
}

std::string tar_zst_asking(const TempDir& dir, unsigned log) { return archive_support::tar_zst_asking(dir.path(), log); }

std::string streamed_zero_bomb(const TempDir& dir, std::uint32_t mebibytes) {
    archive_support::write_zero_bomb(dir / "bomb", "BOMB.ANS", "BOOM\r\n", mebibytes, archive_support::ZipLayout::streamed);
    return test_support::read_host_file(dir / "bomb");
}

struct BoundCase {
    const char* name;
    std::string (*bytes)(const TempDir& dir);
    ArchiveLimits limits;
    const char* refusal;  // the whole reason; empty when the archive opens
    bool isolated_only;   // a bound on memory or time, which only the child process keeps
    const char* left_out = "";  // how what the opening says begins, when it opens
};

const BoundCase BOUNDS[] = {
    // What the headers state is refused before any of it is decoded: these members' data is cut
    // short, which decoding would find.
    {"stated_64_gib", [](const TempDir&) { return archive_support::tar_gz_stating("BIG.ANS", 64ull << 30, std::string(4096, 'x')); },
     {}, "BIG.ANS: 64 GiB (limit 256 MiB)", false},
    {"stated_4200_mib", [](const TempDir&) { return archive_support::tar_gz_stating("BIG.ANS", 4200 * MIB, std::string(4096, 'x')); },
     {}, "BIG.ANS: 4200 MiB (limit 256 MiB)", false},
    {"stated_over_what_is_left",
     [](const TempDir& dir) { return file_bytes(dir, Format::tar_gz, {{"A.ANS", random_bytes(600'000, 1)}, {"B.ANS", random_bytes(600'000, 2)}}); },
     limits_of(MIB), "", false, "left out what follows A.ANS: it expands to more than 1 MiB"},
    {"stated_within", [](const TempDir& dir) { return file_bytes(dir, Format::tar_gz, {{"A.ANS", random_bytes(600'000, 1)}}); },
     limits_of(MIB), "", false},
    // Counted as they are decoded: a member that states no size, and the headers a compression
    // wraps.
    {"unstated_member", [](const TempDir& dir) { return streamed_zero_bomb(dir, 8); }, limits_of(MIB),
     "BOMB.ANS: it expands to more than 1 MiB", false},
    {"unstated_member_within", [](const TempDir& dir) { return streamed_zero_bomb(dir, 8); }, limits_of(9 * MIB), "", false},
    {"headers_only",
     [](const TempDir& dir) {
         std::vector<Member> empty;
         for (int i = 0; i < 3000; ++i) {
             empty.emplace_back("E" + std::to_string(i) + ".TXT");
         }
         return file_bytes(dir, Format::tar_gz, empty);
     },
     limits_of(MIB), "", false, "left out what follows E"},
    {"too_many_entries",
     [](const TempDir& dir) {
         std::vector<Member> folders(ENTRIES_MAX + 1, Member("D/", "", AE_IFDIR));
         return file_bytes(dir, Format::tar_gz, folders);
     },
     {}, "it holds more than 65536 entries", false},
    // Memory: whatever the coder's properties ask for, the reading is granted at most the limit.
    {"dictionary_4_gib", [](const TempDir& dir) { return seven_zip_asking(dir, 0xFFFFFFFF); }, {},
     "ART.ANS: needs more memory than an archive may use (limit 64 MiB)", true},
    {"dictionary_64_mib", [](const TempDir& dir) { return seven_zip_asking(dir, 64 << 20); }, {}, "", true},
    {"dictionary_64_mib_limit_16",
     [](const TempDir& dir) { return seven_zip_asking(dir, 64 << 20); }, limits_of(256 * MIB, 16 * MIB),
     "ART.ANS: needs more memory than an archive may use (limit 16 MiB)", true},
    {"zstd_window_128_mib", [](const TempDir& dir) { return tar_zst_asking(dir, 27); }, {},
     "reading it needs more memory than an archive may use (limit 64 MiB)", true},
    {"zstd_window_32_mib", [](const TempDir& dir) { return tar_zst_asking(dir, 25); }, {}, "", true},
    // Time: decoding 1 GiB of zeros takes longer than a second of processor time.
    {"processor_time", [](const TempDir& dir) { return streamed_zero_bomb(dir, 1024); }, limits_of(2048 * MIB, 64 * MIB, 1),
     "reading it takes more than 1 s of processor time", true},
};

class ArchiveBoundTest : public ArchiveSourceTest, public ::testing::WithParamInterface<std::tuple<BoundCase, bool>> {};

TEST_P(ArchiveBoundTest, IsRefusedAtTheBound) {
    const auto& [bound, isolated] = GetParam();
    if (!isolated && bound.isolated_only) {
        GTEST_SKIP() << "a bound kept by the child process";
    }
    pack.write("archive", bound.bytes(pack));
    ArchiveLimits limits = bound.limits;
    limits.isolated = isolated;
    const bool opened = open(pack / "archive", limits);
    EXPECT_EQ(refusal, bound.refusal);
    EXPECT_EQ(opened, *bound.refusal == '\0');
    EXPECT_EQ(left_out.rfind(bound.left_out, 0), 0u) << left_out;
    EXPECT_TRUE(recognised);
    // An archive within the bounds reads as any other: each member to its end.
    for (const std::string& name : opened ? search("*.*") : std::vector<std::string>{}) {
        const std::string content = content_through_dos(name);
        EXPECT_EQ(content.find("<read failed>"), std::string::npos) << name;
        EXPECT_NE(content.rfind("<error", 0), 0u) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Bounds, ArchiveBoundTest, ::testing::Combine(::testing::ValuesIn(BOUNDS), ::testing::Bool()),
                         [](const auto& bound) {
                             return std::string(std::get<0>(bound.param).name) + (std::get<1>(bound.param) ? "_isolated" : "_in_process");
                         });

// ---- A member that fails while it is read ---------------------------------------------------

// The archive was whole when the pack opened and is cut short afterwards: reading the member
// then is a read fault, the run-time stop of a host file that fails.
TEST_F(ArchiveSourceTest, MemberThatFailsWhileReadIsAReadFault) {
    open_new(Format::zip, {{"ART.LIT", random_bytes(200'000, 9)}});
    search("*.LIT");
    std::filesystem::resize_file(pack / "pack", 1000);
    const FileHandle handle = machine.file_open("ART.LIT");
    ASSERT_EQ(machine.dos_io_result(), 0);
    std::vector<std::uint8_t> block(4096);
    std::uint8_t code = 0;
    for (int i = 0; i < 100 && code == 0 && !machine.file_at_end(handle); ++i) {
        machine.file_read(handle, block.data(), 4096);
        code = machine.dos_io_result();
    }
    EXPECT_EQ(code, DOS_READ_FAULT);

    machine.set_dos_io_result(DOS_READ_FAULT);
    try {
        machine.io_failure_stop("read", "ART.LIT");
        ADD_FAILURE() << "no stop";
    } catch (const ProgramExit& stop) {
        EXPECT_EQ(stop.code, DOS_READ_FAULT);
    }
    machine.file_close(handle);
}

}  // namespace
