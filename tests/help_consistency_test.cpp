// The manual page and the shell completions against `packview --help`: every option the help lists
// is in each of them, none of them has an option the help does not list, and the value lists
// (--color modes, --to kinds) are the help's. The manual page renders without warnings.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

using Options = std::set<std::string>;
using ValueLists = std::map<std::string, std::set<std::string>>;

const std::filesystem::path SOURCE_DIR = PACKVIEW_SOURCE_DIR;

using test_support::run_command;

// Every option named in the text: "--name" or "-x" at the start of a word (after white space, a
// bracket, a bar, a comma or a quote).
Options options_in(const std::string& text) {
    static const std::regex option(R"((?:^|[\s\[(|,'"])(--?[A-Za-z][A-Za-z0-9-]*))");
    Options found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), option); it != std::sregex_iterator(); ++it) {
        found.insert((*it)[1]);
    }
    return found;
}

// The value lists written as "--option=a|b|c" or "--option a|b|c".
ValueLists value_lists_in(const std::string& text) {
    static const std::regex listed(R"((?:^|[\s\[(|,])(--?[A-Za-z][A-Za-z0-9-]*)[= ]([A-Za-z0-9]+(?:\|[A-Za-z0-9]+)+))");
    ValueLists found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), listed); it != std::sregex_iterator(); ++it) {
        std::stringstream values((*it)[2]);
        for (std::string value; std::getline(values, value, '|');) {
            found[(*it)[1]].insert(value);
        }
    }
    return found;
}

// The value lists the help gives in words on an option's own line, as in
// "  --color=MODE       colours: auto (default), truecolor, 256 or 16".
ValueLists worded_value_lists_in(const std::string& help) {
    static const std::regex line(
        R"(^\s+(--?[A-Za-z][A-Za-z0-9-]*)\S*(?: \S+)?\s{2,}.*:\s*((?:\w+(?: \(default\))?, )*\w+(?: \(default\))? or \w+(?: \(default\))?)\s*$)");
    ValueLists found;
    std::stringstream lines(help);
    for (std::string row; std::getline(lines, row);) {
        std::smatch match;
        if (!std::regex_match(row, match, line)) {
            continue;
        }
        const std::string words = std::regex_replace(std::string(match[2]), std::regex(R"( \(default\)|,| or)"), "");
        std::stringstream values(words);
        for (std::string value; values >> value;) {
            found[match[1]].insert(value);
        }
    }
    return found;
}

// Every value list of the help, written either way.
ValueLists help_value_lists(const std::string& help) {
    ValueLists found = value_lists_in(help);
    for (const auto& [option, values] : worded_value_lists_in(help)) {
        found[option].insert(values.begin(), values.end());
    }
    return found;
}

std::string help_text() {
    const test_support::RunResult help = test_support::run_packview({"--help"});
    EXPECT_EQ(help.status, 0) << help.err;
    return help.out;
}

std::string joined(const Options& options) {
    std::string text;
    for (const std::string& option : options) {
        text += (text.empty() ? "" : " ") + option;
    }
    return text;
}

// Roff source as plain text: comment lines dropped, "\-" as "-", font changes and the
// zero-width "\&" removed.
std::string roff_plain(const std::string& roff) {
    std::stringstream lines(roff);
    std::string plain;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(".\\\"", 0) == 0) {
            continue;
        }
        line = std::regex_replace(line, std::regex(R"(\\-)"), "-");
        line = std::regex_replace(line, std::regex(R"(\\f[BIRP]|\\&)"), "");
        plain += line + '\n';
    }
    return plain;
}

// The tags of the OPTIONS section: the line after each ".TP" until the next section.
std::string man_option_tags(const std::string& plain) {
    std::stringstream lines(plain);
    std::string tags;
    bool in_options = false;
    bool tag_next = false;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(".SH", 0) == 0) {
            in_options = line == ".SH OPTIONS";
            continue;
        }
        if (!in_options) {
            continue;
        }
        if (tag_next) {
            tags += line + '\n';
        }
        tag_next = line == ".TP";
    }
    return tags;
}

std::string man_page_plain() { return roff_plain(test_support::read_host_file(PACKVIEW_MAN_PAGE)); }

TEST(HelpConsistencyTest, HelpListsTheOptionsThatThisTestReadsFromIt) {
    // A guard for the reader itself: were the help's layout to change so that it finds nothing,
    // every comparison below would pass on empty sets.
    const Options help = options_in(help_text());
    for (const char* option : {"--help", "--version", "--color", "--render", "--to", "-o"}) {
        EXPECT_EQ(help.count(option), 1u) << option << " not read from --help: " << joined(help);
    }
    const ValueLists values = help_value_lists(help_text());
    EXPECT_EQ(values.count("--color"), 1u);
    EXPECT_EQ(values.count("--to"), 1u);
}

TEST(HelpConsistencyTest, ManPageOptionsAreTheHelpsOptions) {
    const std::string help = help_text();
    const std::string man = man_page_plain();
    ASSERT_FALSE(man.empty()) << "no manual page at " << PACKVIEW_MAN_PAGE;
    // Each option the help lists has its entry in OPTIONS, and OPTIONS has no other.
    EXPECT_EQ(joined(options_in(man_option_tags(man))), joined(options_in(help)));
    // No option the help does not list is named anywhere in the page (synopsis, prose, examples).
    for (const std::string& option : options_in(man)) {
        EXPECT_EQ(options_in(help).count(option), 1u) << "the manual page names " << option << ", which --help does not list";
    }
    // The value lists the help gives are the manual page's.
    const ValueLists man_values = value_lists_in(man);
    for (const auto& [option, values] : help_value_lists(help)) {
        ASSERT_EQ(man_values.count(option), 1u) << "the manual page gives no values for " << option;
        EXPECT_EQ(man_values.at(option), values) << option;
    }
}

TEST(HelpConsistencyTest, ManPageHasTheSectionsOfTheFieldInOrder) {
    std::stringstream lines(man_page_plain());
    std::vector<std::string> sections;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(".SH ", 0) == 0) {
            sections.push_back(line.substr(4));
        }
    }
    const std::vector<std::string> expected = {"NAME",        "SYNOPSIS", "DESCRIPTION", "OPTIONS",  "KEYS",
                                               "EXIT STATUS", "ENVIRONMENT", "FILES", "EXAMPLES", "SEE ALSO"};
    EXPECT_EQ(sections, expected);
}

TEST(HelpConsistencyTest, ManPageRendersWithoutWarnings) {
    const test_support::RunResult groff = run_command({"groff", "-ww", "-z", "-man", PACKVIEW_MAN_PAGE});
    EXPECT_EQ(groff.status, 0) << groff.err;
    EXPECT_EQ(groff.err, "");
    const test_support::RunResult man = run_command({"env", "MANWIDTH=80", "man", "--warnings", "-l", PACKVIEW_MAN_PAGE});
    EXPECT_EQ(man.status, 0) << man.err;
    EXPECT_EQ(man.err, "");
    EXPECT_NE(man.out.find("packview --headless [--keys SCRIPT]"), std::string::npos) << man.out;
}

// What the bash completion offers for the words of a command line (the last word is the one
// being completed), run in `directory`.
std::vector<std::string> bash_completion(const std::vector<std::string>& words, const std::filesystem::path& directory = {}) {
    std::string array;
    for (const std::string& word : words) {
        array += " '" + word + "'";
    }
    const std::string script = "source '" + (SOURCE_DIR / "completion/packview.bash").string() + "' || exit 3\n" +
                               "COMP_WORDS=(" + array + ")\nCOMP_CWORD=$((${#COMP_WORDS[@]} - 1))\n" +
                               "_packview\nprintf '%s\\n' \"${COMPREPLY[@]}\"\n";
    const test_support::RunResult run = run_command({"bash", "--norc", "--noprofile", "-c", script}, directory);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    std::vector<std::string> offered;
    std::stringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty()) {
            offered.push_back(line);
        }
    }
    std::sort(offered.begin(), offered.end());
    return offered;
}

TEST(HelpConsistencyTest, BashCompletionOffersTheHelpsOptionsAndValues) {
    const std::string help = help_text();
    Options offered;
    for (std::string option : bash_completion({"packview", "-"})) {
        if (option.back() == '=') {
            option.pop_back();
        }
        offered.insert(option);
    }
    EXPECT_EQ(joined(offered), joined(options_in(help)));

    for (const auto& [option, values] : help_value_lists(help)) {
        const std::vector<std::string> expected(values.begin(), values.end());
        EXPECT_EQ(bash_completion({"packview", option, ""}), expected) << option << " VALUE";
        if (option.rfind("--", 0) == 0) {
            // bash splits "--option=" into "--option", "=".
            EXPECT_EQ(bash_completion({"packview", option, "=", ""}), expected) << option << "=VALUE";
            const std::vector<std::string> first = {expected.front()};
            EXPECT_EQ(bash_completion({"packview", option, "=", expected.front()}), first) << option << "=" << expected.front();
        }
    }
}

TEST(HelpConsistencyTest, BashCompletionOffersFilesAndFoldersWhereAPackOrFileIsExpected) {
    test_support::TempDir dir;
    dir.write("CITY.LIT", "art");
    std::filesystem::create_directory(dir / "pack");
    const std::vector<std::string> both = {"CITY.LIT", "pack"};
    const std::vector<std::string> folder = {"pack"};
    EXPECT_EQ(bash_completion({"packview", ""}, dir.path()), both);
    EXPECT_EQ(bash_completion({"packview", "--headless", ""}, dir.path()), both);
    EXPECT_EQ(bash_completion({"packview", "--render", ""}, dir.path()), both);
    EXPECT_EQ(bash_completion({"packview", "--render", "x", "-o", ""}, dir.path()), both);
    EXPECT_EQ(bash_completion({"packview", "--headless", "--snapshots", ""}, dir.path()), folder);
    EXPECT_EQ(bash_completion({"packview", "C"}, dir.path()), std::vector<std::string>{"CITY.LIT"});
    EXPECT_EQ(bash_completion({"packview", "--", ""}, dir.path()), both);
}

// What zsh's completion lists for a command line (as after Ctrl-D in an interactive zsh), run in
// `directory`: each word offered, an option without its description; nothing when zsh is absent.
std::optional<std::vector<std::string>> zsh_completion(const std::string& line, const std::filesystem::path& directory = {}) {
    const test_support::RunResult run = run_command({"timeout", "60", "zsh", "-f", (SOURCE_DIR / "tests/zsh_completion_listing.zsh").string(),
                                           line, (SOURCE_DIR / "completion").string()},
                                          directory);
    if (run.status == 127) {
        return std::nullopt;
    }
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string plain = std::regex_replace(run.out, std::regex("\x1b\\[[0-9;?]*[A-Za-z]|\r"), "");
    std::vector<std::string> offered;
    std::stringstream lines(plain);
    for (std::string row; std::getline(lines, row);) {
        // Prompts ("> ..."), the marker and the partial-line mark ("#") are not part of the list.
        if (row.find("> ") != std::string::npos || row.find("DONE") != std::string::npos || row.rfind('#', 0) == 0) {
            continue;
        }
        const std::size_t description = row.find(" -- ");
        std::stringstream words(row.substr(0, description));
        for (std::string word; words >> word;) {
            offered.push_back(word);
        }
    }
    std::sort(offered.begin(), offered.end());
    return offered;
}

TEST(HelpConsistencyTest, ZshCompletionOffersTheHelpsOptionsAndValues) {
    const std::string help = help_text();
    const std::optional<std::vector<std::string>> options = zsh_completion("packview -");
    if (!options) {
        GTEST_SKIP() << "zsh is not installed";
    }
    EXPECT_EQ(joined(Options(options->begin(), options->end())), joined(options_in(help)));
    for (const auto& [option, values] : help_value_lists(help)) {
        const std::vector<std::string> expected(values.begin(), values.end());
        EXPECT_EQ(zsh_completion("packview " + option + " "), expected) << option << " VALUE";
        if (option.rfind("--", 0) == 0) {
            EXPECT_EQ(zsh_completion("packview " + option + "="), expected) << option << "=VALUE";
        }
    }
}

TEST(HelpConsistencyTest, ZshCompletionOffersFilesAndFoldersWhereAPackOrFileIsExpected) {
    test_support::TempDir dir;
    dir.write("CITY.LIT", "art");
    std::filesystem::create_directory(dir / "pack");
    const std::vector<std::string> both = {"CITY.LIT", "pack/"};
    const std::vector<std::string> folder = {"pack/"};
    if (!zsh_completion("packview ", dir.path())) {
        GTEST_SKIP() << "zsh is not installed";
    }
    EXPECT_EQ(zsh_completion("packview ", dir.path()), both);
    EXPECT_EQ(zsh_completion("packview --render ", dir.path()), both);
    EXPECT_EQ(zsh_completion("packview --render x -o ", dir.path()), both);
    EXPECT_EQ(zsh_completion("packview --headless --snapshots ", dir.path()), folder);
    EXPECT_EQ(zsh_completion("packview -- ", dir.path()), both);
}

}  // namespace
