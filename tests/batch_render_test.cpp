// packview --render PACK... -o DIR/, run as the real binary: every art file of folders, archives
// and files rendered into DIR, each output the bytes --render FILE gives alone, for every -j.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "archive_support.h"
#include "art_fixtures.h"
#include "pty_support.h"
#include "test_support.h"

#include "app/batch_inputs.h"
#include "app/batch_progress.h"

namespace {

namespace fs = std::filesystem;
using test_support::TempDir;

// Every regular file under a folder: its path relative to the folder, its bytes.
std::map<std::string, std::string> files_under(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            files[fs::relative(entry.path(), folder).string()] = test_support::read_host_file(entry.path());
        }
    }
    return files;
}

// A small pack of every kind that has a loader here, in a folder with a subfolder, and hidden
// files that are left out.
fs::path make_pack(const TempDir& directory) {
    const fs::path pack = directory.make_directory("pack");
    directory.make_directory("pack/sub");
    directory.make_directory("pack/.hidden");
    directory.write("pack/CAT.ANS", "\x1b[1;33;44mCat\r\n\x1b[0;31mmeow" + test_support::sauce_record("Cat", "Me"));
    directory.write("pack/sub/DOG.LIT", "\x1b[5;32;41mDog\x1b[2J\x1b[3;5Hwoof");
    directory.write("pack/sub/WIDE.BIN", art_fixtures::cells(std::string(160, '\xB1'), 0x1E));
    directory.write("pack/LOOK.XB", art_fixtures::xbin_header(80, 1, 16, 0x01) + art_fixtures::ramp_palette16() +
                                        art_fixtures::cells(std::string(80, 'x'), 0x4F));
    directory.write("pack/notes.doc", "not art");
    directory.write("pack/.secret.ans", "hidden");
    directory.write("pack/.hidden/IN.ANS", "hidden folder");
    return pack;
}

// What --render FILE gives alone for each art file of the pack, by its output's name.
std::map<std::string, std::string> renders_alone(const fs::path& pack, const std::string& to, const fs::path& scratch) {
    std::map<std::string, std::string> expected;
    for (const std::string name : {"CAT.ANS", "sub/DOG.LIT", "sub/WIDE.BIN", "LOOK.XB"}) {
        const fs::path out = scratch / "alone";
        const test_support::RunResult run =
            test_support::run_packview({"--render", (pack / name).string(), "--to", to, "-o", out.string()});
        EXPECT_EQ(run.status, 0) << name << ": " << run.err;
        expected[name + "." + to] = test_support::read_host_file(out);
    }
    return expected;
}

TEST(BatchRenderTest, EveryArtFileOfAFolderIsWhatRenderGivesAloneForEveryJobCount) {
    TempDir directory;
    const fs::path pack = make_pack(directory);
    for (const std::string to : {"png", "bin", "utf8"}) {
        const std::map<std::string, std::string> expected = renders_alone(pack, to, directory.path());
        for (const std::string jobs : {"1", "3", "16"}) {
            const fs::path out = directory / ("out-" + to + "-" + jobs);
            const test_support::RunResult run =
                test_support::run_packview({"--render", pack.string(), "-o", out.string() + "/", "--to", to, "-j", jobs});
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_TRUE(run.out.empty());
            EXPECT_NE(run.err.find("4 files rendered, 0 failed"), std::string::npos) << run.err;
            EXPECT_EQ(run.err.find('\r'), std::string::npos) << "no progress line when standard error is a file";
            EXPECT_EQ(files_under(out), expected) << to << " -j " << jobs;
        }
    }
}

// An archive's members keep their folders; a member whose path climbs out of the archive lands
// inside DIR all the same; several operands mix files and archives.
TEST(BatchRenderTest, ArchiveMembersKeepTheirFoldersInsideTheOutputFolder) {
    TempDir directory;
    const std::string art = "\x1b[1;36mzip\r\n";
    archive_support::write_archive(directory / "PACK.ZIP", archive_support::Format::zip,
                                   {{"art/one/A.ANS", art + "a"},
                                    {"B.ANS", art + "b"},
                                    {"../../ESCAPE.ANS", art + "c"},
                                    {"/abs/D.ANS", art + "d"},
                                    {"art/.hidden.ans", art},
                                    {"art/readme.txt", "text art too"}});
    directory.write("LONE.ANS", art + "lone");
    const fs::path out = directory / "out";
    const test_support::RunResult run = test_support::run_packview(
        {"--render", (directory / "PACK.ZIP").string(), (directory / "LONE.ANS").string(), "-o", out.string() + "/", "--to", "bin"});
    EXPECT_EQ(run.status, 0) << run.err;
    std::vector<std::string> names;
    for (const auto& [name, bytes] : files_under(out)) {
        names.push_back(name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"B.ANS.bin", "ESCAPE.ANS.bin", "LONE.ANS.bin", "abs/D.ANS.bin", "art/one/A.ANS.bin",
                                               "art/readme.txt.bin"}));
    EXPECT_FALSE(fs::exists(directory / "ESCAPE.ANS.bin"));
    const std::string alone = directory.write("B.ANS", art + "b").string();
    const test_support::RunResult single = test_support::run_packview({"--render", alone, "--to", "bin"});
    EXPECT_EQ(test_support::read_host_file(out / "B.ANS.bin"), single.out);
}

// A file that fails is named with its reason, the others are rendered, the end counts both and
// the status is 1; an output that exists stays as it was when its file fails.
TEST(BatchRenderTest, FailuresAreNamedWithTheirReasonAndTheBatchGoesOn) {
    TempDir directory;
    directory.write("GOOD.ANS", "good");
    directory.write("BROKEN.ZIP", "PK\x03\x04 this is no archive");
    const fs::path out = directory.make_directory("out");
    directory.make_directory("out/CLASH.ANS.bin");  // a folder where an output goes: it cannot be written
    directory.write("CLASH.ANS", "clash");
    directory.write("out/KEPT.ANS.bin", "an earlier render");
    ASSERT_EQ(mkfifo((directory / "KEPT.ANS").c_str(), 0600), 0);  // no file to render: it fails, its output stays
    const test_support::RunResult run = test_support::run_packview(
        {"--render", (directory / "GOOD.ANS").string(), (directory / "MISSING.ANS").string(), (directory / "BROKEN.ZIP").string(),
         (directory / "CLASH.ANS").string(), (directory / "KEPT.ANS").string(), "-o", out.string(), "--to", "bin"});
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("MISSING.ANS: No such file or directory"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("BROKEN.ZIP: "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("CLASH.ANS: cannot write"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("KEPT.ANS: not a regular file"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("1 file rendered, 4 failed"), std::string::npos) << run.err;
    EXPECT_EQ(test_support::read_host_file(out / "GOOD.ANS.bin").size(), 160u);
    EXPECT_EQ(test_support::read_host_file(out / "KEPT.ANS.bin"), "an earlier render");

    // A failing name that holds controls, C1 ones in UTF-8 among them, is named printably.
    const std::string evil = "gone\x1b]0;PWNED\x07\xc2\x9b" "6n.ans";
    const test_support::RunResult hostile =
        test_support::run_packview({"--render", (directory / evil).string(), "-o", out.string()});
    EXPECT_EQ(hostile.status, 1) << hostile.err;
    EXPECT_NE(hostile.err.find("gone?]0;PWNED??6n.ans: No such file or directory"), std::string::npos) << hostile.err;
    EXPECT_EQ(hostile.err.find('\x1b'), std::string::npos) << hostile.err;
    EXPECT_EQ(hostile.err.find("\xc2\x9b"), std::string::npos) << hostile.err;
}

// Each member of an archive is art by the viewer's rule: a picture among them is a failure, named
// with its kind, and a grid without cells too; the others are rendered.
TEST(BatchRenderTest, MemberThatIsNoArtIsAFailure) {
    TempDir directory;
    const std::string png = std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) + std::string(64, '\x01');
    archive_support::write_archive(directory / "PACK.ZIP", archive_support::Format::zip,
                                   {{"ART.ANS", "art"}, {"preview.png", png}, {"EMPTY.XB", art_fixtures::xbin_header(80, 25, 16, 0)}});
    const fs::path out = directory / "out";
    const test_support::RunResult run =
        test_support::run_packview({"--render", (directory / "PACK.ZIP").string(), "-o", out.string() + "/", "--quiet"});
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("PACK.ZIP:preview.png: not an art file (PNG image)\n"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("PACK.ZIP:EMPTY.XB: ends after 0 of 25 rows\n"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("1 file rendered, 2 failed"), std::string::npos) << run.err;
    EXPECT_EQ(files_under(out).size(), 1u);
    EXPECT_TRUE(fs::exists(out / "ART.ANS.bin"));
}

// An archive in a batch is held to the bounds of a pack: one whose coder asks for a 4 GiB
// dictionary is a failure with the reason, in a few megabytes, and the batch goes on.
TEST(BatchRenderTest, ArchiveBeyondThePackBoundsIsAFailure) {
    TempDir directory;
    directory.write("GOOD.ANS", "good");
    directory.write("HOSTILE.7Z", archive_support::seven_zip_asking(directory.path(), 0xFFFFFFFF));
    const fs::path out = directory.make_directory("out");
    const test_support::RunResult run = test_support::run_packview(
        {"--render", (directory / "GOOD.ANS").string(), (directory / "HOSTILE.7Z").string(), "-o", out.string(), "--to", "bin"});
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("HOSTILE.7Z: ART.ANS: needs more memory than an archive may use (limit 64 MiB)"), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("1 file rendered, 1 failed"), std::string::npos) << run.err;
#if !defined(__SANITIZE_ADDRESS__)  // the address sanitizer's shadow memory counts as resident
    EXPECT_LT(run.peak_rss_kb, 64 * 1024);
#endif
}

// On a terminal the progress line is drawn on standard error and cleared at the end; --quiet
// draws none.
TEST(BatchRenderTest, ProgressLineOnATerminalIsClearedAtTheEnd) {
    TempDir directory;
    const fs::path pack = make_pack(directory);
    for (const bool quiet : {false, true}) {
        std::vector<std::string> arguments = {"--render", pack.string(), "-o", (directory / "out").string() + "/", "--to", "png"};
        if (quiet) {
            arguments.push_back("--quiet");
        }
        pty_support::PtyChild child(arguments);
        ASSERT_TRUE(child.wait_exit());
        EXPECT_TRUE(pty_support::exited_with(child.status(), 0)) << child.output();
        EXPECT_EQ(child.output().find(" of 4 files") != std::string::npos, !quiet) << child.output();
        EXPECT_FALSE(child.screen().shows(" of 4 files")) << "the line is cleared";
        EXPECT_TRUE(child.screen().shows("4 files rendered, 0 failed"));
    }
}

TEST(BatchRenderTest, CommandLineSaysWhatABatchNeeds) {
    TempDir directory;
    directory.write("A.ANS", "a");
    directory.write("B.ANS", "b");
    const std::string a = (directory / "A.ANS").string();
    const std::string b = (directory / "B.ANS").string();
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{"--render", a, b, "-o", (directory / "one.bin").string()}, "give -o DIR/"},
        {{"--render", a, "-", "-o", (directory / "out/").string()}, "standard input ('-') cannot be rendered into a folder"},
        {{"--render", a, "-j", "2", "-o", (directory / "one.bin").string()}, "-j does nothing with one file"},
        {{"--render", a, "--quiet", "--to", "bin"}, "--quiet does nothing with one file"},
        {{"--render", a, "--sync", "--to", "bin"}, "--sync does nothing without -o"},
        {{"--render", a, b, "-j", "0", "-o", (directory / "out/").string()}, "-j must be a number of threads"},
    };
    for (const Case& c : cases) {
        const test_support::RunResult run = test_support::run_packview(c.arguments);
        EXPECT_EQ(run.status, 2) << c.message;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
}

// ---- Nothing written outside DIR, nothing left behind --------------------------------------

// A link in the input is rendered where the link stands (its path taken as it is, never
// resolved); a link already in DIR is not followed: the output it would lead out fails.
TEST(BatchRenderTest, LinksInTheInputOrTheOutputAreNotFollowed) {
    TempDir directory;
    directory.make_directory("outside");
    directory.write("outside/X.ANS", "outside art");
    directory.make_directory("in");
    directory.make_directory("in/sub");
    directory.write("in/sub/A.ANS", "a");
    fs::create_symlink("../outside/X.ANS", directory / "in/L.ANS");
    directory.make_directory("elsewhere");
    directory.make_directory("out");
    fs::create_symlink("../elsewhere", directory / "out/sub");
    const test_support::RunResult run =
        test_support::run_packview({"--render", (directory / "in").string(), "-o", (directory / "out").string() + "/", "--to", "bin"});
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("sub/A.ANS: cannot write " + (directory / "out/sub/A.ANS.bin").string() +
                           ": sub is a symbolic link, which is not followed"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("1 file rendered, 1 failed"), std::string::npos) << run.err;
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(directory / "out/L.ANS.bin")));
    EXPECT_EQ(files_under(directory / "outside").size(), 1u);
    EXPECT_TRUE(fs::is_empty(directory / "elsewhere"));
}

// The batch reads an archive as the viewer does: a file that begins as a list of host files
// (mtree) and ends as a ZIP is the ZIP, in --list and in the batch alike.
TEST(BatchRenderTest, ArchivesAreReadAsThePackReadsThem) {
    TempDir directory;
    const std::string zip = archive_support::archive_bytes(directory.path(), archive_support::Format::zip, {{"GOOD.ANS", "good"}});
    directory.write("two-faced.pak", "#mtree\npasswd.ANS type=file contents=/etc/passwd\n" + zip);
    const test_support::RunResult list = test_support::run_packview({"--list", (directory / "two-faced.pak").string()});
    ASSERT_EQ(list.status, 0) << list.err;
    EXPECT_EQ(list.out.rfind("GOOD.ANS", 0), 0u) << list.out;
    EXPECT_EQ(list.out.find("passwd"), std::string::npos) << list.out;
    const fs::path out = directory / "out";
    const test_support::RunResult run = test_support::run_packview(
        {"--render", (directory / "two-faced.pak").string(), "-o", out.string() + "/", "--to", "bin"});
    EXPECT_EQ(run.status, 0) << run.err;
    std::vector<std::string> names;
    for (const auto& [name, bytes] : files_under(out)) {
        names.push_back(name);
    }
    EXPECT_EQ(names, std::vector<std::string>{"GOOD.ANS.bin"});
}

// Output names as long as a file name can be (255 bytes), clashes between an output and a folder
// another output needs decided the same for every -j, and what the archive left out named.
TEST(BatchRenderTest, LongNamesClashesAndLeftOutMembers) {
    TempDir directory;
    const std::string long_name = std::string(247, 'n') + ".ANS";  // its output: 255 bytes
    directory.make_directory("in");
    directory.write("in/" + long_name, "long");
    const test_support::RunResult long_run =
        test_support::run_packview({"--render", (directory / "in").string(), "-o", (directory / "long").string() + "/", "--to", "bin"});
    EXPECT_EQ(long_run.status, 0) << long_run.err;
    EXPECT_TRUE(fs::exists(directory / "long" / (long_name + ".bin")));

    const std::string whole = archive_support::archive_bytes(
        directory.path(), archive_support::Format::zip,
        {{"f.ANS", "file"}, {"f.ANS.bin/g.ANS", "in a folder named as f.ANS's output"}, {"h.ANS", "h"}, {"z.ANS", test_support::noise(60'000)}});
    directory.write("clash.zip", whole.substr(0, whole.size() - 2000));  // cut in z.ANS's data
    for (const std::string jobs : {"1", "8"}) {
        const fs::path out = directory / ("out" + jobs);
        const test_support::RunResult run = test_support::run_packview(
            {"--render", (directory / "clash.zip").string(), "-o", out.string() + "/", "--to", "bin", "-j", jobs});
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_NE(run.err.find("clash.zip:f.ANS.bin/g.ANS: its output's folder f.ANS.bin is " + (directory / "clash.zip").string() +
                               ":f.ANS's output"),
                  std::string::npos)
            << run.err;
        EXPECT_NE(run.err.find("clash.zip: left out z.ANS and what follows: "), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("2 files rendered, 2 failed"), std::string::npos) << run.err;
        EXPECT_TRUE(fs::is_regular_file(out / "f.ANS.bin")) << jobs;
        EXPECT_TRUE(fs::is_regular_file(out / "h.ANS.bin")) << jobs;
    }
}

// Of two inputs whose outputs would clash, the later is the failure, with whose output stands in
// its way: the same name from another operand, or a name that another's output needs as a folder.
TEST(BatchRenderTest, LaterOfTwoClashingOutputsIsTheFailure) {
    TempDir directory;
    directory.make_directory("in");
    directory.make_directory("other");
    directory.write("in/CAT.ANS", "cat");
    directory.write("other/CAT.ANS", "another\r\ncat");  // two rows: 320 bytes of cells
    archive_support::write_archive(directory / "folders.zip", archive_support::Format::zip,
                                   {{"d.ANS.bin/e.ANS", "in a folder named as d.ANS's output"}, {"d.ANS", "d"}});
    const std::string in = (directory / "in").string();
    const std::string zip = (directory / "folders.zip").string();
    const test_support::RunResult run = test_support::run_packview({"--render", in + "/", (directory / "other/CAT.ANS").string(),
                                                                    zip, "-o", (directory / "out").string() + "/", "--to", "bin"});
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find((directory / "other/CAT.ANS").string() + ": its output CAT.ANS.bin is already " + in + "/CAT.ANS's\n"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find(zip + ":d.ANS: its output d.ANS.bin is a folder of " + zip + ":d.ANS.bin/e.ANS's\n"), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("2 files rendered, 2 failed"), std::string::npos) << run.err;
    EXPECT_EQ(test_support::read_host_file(directory / "out/CAT.ANS.bin").size(), 2U * 80 * 1) << "the first operand's";
    EXPECT_TRUE(fs::is_regular_file(directory / "out/d.ANS.bin/e.ANS.bin"));
}

// A folder that cannot be made says why: on a read-only file system, that it is one.
TEST(BatchRenderTest, ReadOnlyFileSystemIsSaid) {
    TempDir directory;
    directory.write("A.ANS", "a");
    const fs::path read_only = directory.make_directory("ro");
    // A file system mounted read-only in a mount namespace of the run's own.
    const std::vector<std::string> prefix = {"unshare", "-rm", "sh", "-c",
                                             "mount -t tmpfs -o ro tmpfs '" + read_only.string() + "' && exec \"$@\"", "sh"};
    const test_support::RunResult probe = test_support::run_command(
        {"unshare", "-rm", "sh", "-c", "mount -t tmpfs -o ro tmpfs '" + read_only.string() + "'"});
    if (probe.status != 0) {
        GTEST_SKIP() << "no mount namespace here: " << probe.err;
    }
    const std::string out = (read_only / "new" / "out").string();
    const test_support::RunResult run = test_support::run_packview(
        {"--render", (directory / "A.ANS").string(), (directory / "A.ANS").string(), "-o", out + "/", "--to", "bin"}, {}, prefix);
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_EQ(run.err, "packview: " + out + "/: cannot make the folder: Read-only file system\n");
}

// A batch stopped by SIGINT or SIGTERM ends between files: no temporary is left in DIR, the
// summary says what was written, and the status is 128 and the signal.
TEST(BatchRenderTest, StoppedBatchLeavesNoTemporaryAndSaysWhatItWrote) {
    TempDir directory;
    const fs::path in = directory.make_directory("in");
    std::string art;
    for (int row = 0; row < 1000; ++row) {
        art += "\x1b[1;3" + std::to_string(row % 8) + "mrow " + std::to_string(row) + " of a long file\r\n";
    }
    for (int i = 0; i < 400; ++i) {
        directory.write("in/F" + std::to_string(i) + ".ANS", art);
    }
    for (const int signal_number : {SIGINT, SIGTERM}) {
        const fs::path out = directory / ("out" + std::to_string(signal_number));
        const fs::path err = directory / "err";
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const int fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(fd, STDERR_FILENO);
            const std::string out_folder = out.string() + "/";
            execl(PACKVIEW_BINARY, PACKVIEW_BINARY, "--render", in.c_str(), "-o", out_folder.c_str(), "--to", "png", "-j", "8",
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        // Stopped once outputs are being written.
        for (int wait = 0; wait < 2000; ++wait) {
            std::error_code ignored;
            if (fs::exists(out, ignored) && std::distance(fs::directory_iterator(out, ignored), fs::directory_iterator()) > 8) {
                break;
            }
            usleep(5000);
        }
        kill(child, signal_number);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 128 + signal_number);
        std::size_t outputs = 0;
        for (const fs::directory_entry& entry : fs::directory_iterator(out)) {
            EXPECT_NE(entry.path().filename().string().rfind(".packview-", 0), 0u) << entry.path();
            ++outputs;
        }
        const std::string said = test_support::read_host_file(err);
        const std::string summary = std::string("packview: stopped by ") + (signal_number == SIGINT ? "SIGINT" : "SIGTERM") + ": " +
                                    std::to_string(outputs) + " files rendered, 0 failed, ";
        EXPECT_NE(said.find(summary), std::string::npos) << said;
        EXPECT_LT(outputs, 400u);
    }
}

// Where not every thread asked for can be started (an address-space limit here), the batch
// renders on fewer and says so.
TEST(BatchRenderTest, FewerThreadsWhenMoreCannotBeStarted) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer reserves more address space than the limit";
#endif
    TempDir directory;
    for (int i = 0; i < 20; ++i) {
        directory.write("F" + std::to_string(i) + ".ANS", "art " + std::to_string(i));
    }
    const test_support::RunResult run = test_support::run_packview(
        {"--render", directory.path().string(), "-o", (directory / "out").string() + "/", "--to", "png", "-j", "64"}, {},
        {"prlimit", "--as=" + std::to_string(200 << 20), "--"});
    // A file may still find too little memory: it fails with that reason, the others go on.
    EXPECT_TRUE(run.status == 0 || run.status == 1) << run.status << run.err;
    EXPECT_EQ(run.err.rfind("packview: -j 64: rendering on ", 0), 0u) << run.err;
    std::size_t rendered = 0;
    std::size_t failed = 0;
    ASSERT_EQ(std::sscanf(run.err.substr(run.err.rfind("packview: ")).c_str(), "packview: %zu files rendered, %zu failed", &rendered,
                          &failed),
              2)
        << run.err;
    EXPECT_EQ(rendered + failed, 20u);
    EXPECT_GT(rendered, 0u);
    std::size_t out_of_memory = 0;
    for (std::size_t at = run.err.find(": Cannot allocate memory\n"); at != std::string::npos;
         at = run.err.find(": Cannot allocate memory\n", at + 1)) {
        ++out_of_memory;
    }
    EXPECT_EQ(out_of_memory, failed) << run.err;
}

// A stream that never ends (/dev/zero, endless standard input) is read as far as the bound of a
// stream and the render says so.
TEST(BatchRenderTest, EndlessInputStopsAtTheBound) {
    TempDir directory;
    const test_support::RunResult run =
        test_support::run_packview({"--render", "/dev/zero", "--to", "bin", "-o", (directory / "zero.bin").string()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "packview: /dev/zero: read its first 64 MiB, as much of a stream as is drawn; the rest is left out\n");
}

// The outputs of a batch are renamed into place whole but not flushed to disk one by one (a run
// again makes any lost after a power failure); --sync flushes each, for -o DIR/ and -o FILE
// alike. Listing a folder resolves no link of it.
TEST(BatchRenderTest, OutputsAreFlushedToDiskOnlyWithSync) {
    const std::string strace = pty_support::find_program("strace");
    if (strace.empty()) {
        GTEST_SKIP() << "strace is not installed";
    }
    TempDir directory;
    const fs::path pack = make_pack(directory);
    const auto count = [](const std::string& calls, const std::string& name) {
        std::size_t found = 0;
        for (std::size_t at = calls.find(name + "("); at != std::string::npos; at = calls.find(name + "(", at + 1)) {
            ++found;
        }
        return found;
    };
    struct Case {
        std::vector<std::string> arguments;
        std::size_t syncs;
    };
    const std::string folder = (directory / "out/").string();
    const std::string file = (directory / "one.png").string();
    const std::string cat = (pack / "CAT.ANS").string();
    const std::vector<Case> cases = {
        {{"--render", pack.string(), "-o", folder, "--to", "png"}, 0},
        {{"--render", pack.string(), "-o", folder, "--to", "png", "--sync"}, 4},
        {{"--render", cat, "-o", file, "--to", "png"}, 0},
        {{"--render", cat, "-o", file, "--to", "png", "--sync"}, 1},
    };
    for (const Case& c : cases) {
        fs::remove_all(folder);
        fs::remove(file);  // an output that is there already is followed if it is a link
        const std::string trace = (directory / "trace").string();
        const test_support::RunResult run = test_support::run_packview(
            c.arguments, directory.path(),
            {"env", "ASAN_OPTIONS=detect_leaks=0", strace, "-f", "-qq", "-o", trace, "-e", "trace=fsync,fdatasync,readlink"});
        ASSERT_EQ(run.status, 0) << run.err;
        const std::string calls = test_support::read_host_file(trace);
        EXPECT_EQ(count(calls, "fsync") + count(calls, "fdatasync"), c.syncs) << c.arguments.back() << ":\n" << calls;
        // The sanitizers' runtime reads its own executable's link once at start; no file is asked.
        std::size_t own_executable = 0;
        for (std::size_t at = calls.find("readlink(\"/proc/self/exe\""); at != std::string::npos;
             at = calls.find("readlink(\"/proc/self/exe\"", at + 1)) {
            ++own_executable;
        }
        EXPECT_EQ(count(calls, "readlink") - own_executable, 0u) << calls;
        EXPECT_TRUE(fs::is_regular_file(c.arguments[3] == folder ? directory / "out" / "sub" / "DOG.LIT.png" : fs::path(file)));
    }
}

TEST(BatchInputsTest, MemberPathsStayInsideTheOutputFolder) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"A.ANS", "A.ANS"},           {"dir/A.ANS", "dir/A.ANS"},    {"../A.ANS", "A.ANS"},
        {"/etc/A.ANS", "etc/A.ANS"},  {"a/./b//C.ANS", "a/b/C.ANS"}, {"a\\..\\b\\C.ANS", "a/b/C.ANS"},
        {"..", ""},                   {"/", ""},
    };
    for (const auto& [member, contained] : cases) {
        EXPECT_EQ(contained_path(member), contained) << member;
    }
}

TEST(BatchInputsTest, ArtExtensionsAreTheKindsOfArtFile) {
    for (const std::string name : {"A.ANS", "b.lit", "c.Xb", "d.bin", "e.nfo", "f.avt", "x.y.idf"}) {
        EXPECT_TRUE(has_art_extension(name)) << name;
    }
    for (const std::string name : {"ANS", ".ans", "a.zip", "a.png", "a.ansi", "a."}) {
        EXPECT_FALSE(has_art_extension(name)) << name;
    }
}

TEST(BatchProgressTest, LineSaysFilesBytesRateAndTimeLeft) {
    const BatchProgress progress{50, 200, 2'500'000};
    EXPECT_EQ(progress_line(progress, std::chrono::seconds(10), 80), "50 of 200 files, 2.5 MB, 5 files/s, 0:30 left");
    EXPECT_EQ(progress_line({0, 200, 0}, std::chrono::seconds(0), 80), "0 of 200 files, 0.0 kB");
    EXPECT_EQ(progress_line(progress, std::chrono::seconds(10), 12), "50 of 200 fi");
    EXPECT_EQ(progress_redraw("x"), "\rx\x1b[K");
}

}  // namespace
