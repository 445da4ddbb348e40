// Shared test fixtures: temporary packs, a pack for a machine, runs of the real binary under a
// time limit and a reader for the headless snapshots.
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "machine/machine.h"
#include "machine/pack_opening.h"
#include "machine/vga_ports.h"

namespace test_support {

// A case's name as a test name: letters and digits kept, anything else '_'. As the name
// generator of INSTANTIATE_TEST_SUITE_P over cases that have a `name`: CaseName{}.
inline std::string test_name(std::string_view name) {
    std::string out;
    for (const char c : name) {
        out += std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_';
    }
    return out;
}
struct CaseName {
    template <class ParamInfo>
    std::string operator()(const ParamInfo& info) const {
        return test_name(info.param.name);
    }
};

// text, times times over.
inline std::string repeat(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) {
        out += text;
    }
    return out;
}

// Bytes that do not compress, the same each run.
inline std::string noise(std::size_t count) {
    std::string bytes(count, '\0');
    std::uint32_t state = 12345;
    for (char& c : bytes) {
        state = state * 1103515245u + 12345u;
        c = static_cast<char>(state >> 24);
    }
    return bytes;
}

inline std::string read_host_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The version that CMakeLists.txt gives the project ("?" where it names none).
inline std::string project_version() {
    const std::string cmake = read_host_file(std::filesystem::path(PACKVIEW_SOURCE_DIR) / "CMakeLists.txt");
    const std::string key = "project(packview VERSION ";
    const std::size_t at = cmake.find(key);
    if (at == std::string::npos) {
        return "?";
    }
    const std::size_t start = at + key.size();
    return cmake.substr(start, cmake.find_first_of(" )", start) - start);
}

// Sets an environment variable for the guard's lifetime.
class EnvironmentGuard {
public:
    EnvironmentGuard(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        setenv(name, value.c_str(), 1);
    }
    EnvironmentGuard(const EnvironmentGuard&) = delete;
    EnvironmentGuard& operator=(const EnvironmentGuard&) = delete;
    ~EnvironmentGuard() {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// A fresh directory under the system's temporary directory, removed with everything in it.
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "packview-test-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        path_ = pattern;
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(path_, ignored);
    }

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

    // Writes a file of exactly these bytes.
    std::filesystem::path write(const std::string& name, std::string_view bytes) const {
        const std::filesystem::path file = path_ / name;
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            throw std::runtime_error("cannot write " + file.string());
        }
        return file;
    }

    std::filesystem::path make_directory(const std::string& name) const {
        std::filesystem::create_directory(path_ / name);
        return path_ / name;
    }

private:
    std::filesystem::path path_;
};

// Makes the files of `folder` the machine's pack.
inline void use_folder_pack(Machine& machine, const std::filesystem::path& folder) {
    PackOpening pack = open_pack(folder.string(), "");
    if (!pack.source) {
        throw std::runtime_error(pack.error);
    }
    machine.use_pack_source(std::move(pack.source));
}

// A 128-byte SAUCE record: id, version, then title (35 bytes) and author (20 bytes), NUL-filled;
// the remaining fields are filled with 'x' so that a reader taking too many bytes shows it.
inline std::string sauce_record(std::string_view title, std::string_view author, std::string_view id = "SAUCE",
                                std::string_view version = "00") {
    std::string record(128, 'x');
    record.replace(0, 5, std::string(id.substr(0, 5)) + std::string(5 - std::min<std::size_t>(id.size(), 5), ' '));
    record.replace(5, 2, std::string(version.substr(0, 2)));
    record.replace(7, 35, std::string(35, '\0'));
    record.replace(7, std::min<std::size_t>(title.size(), 35), title.substr(0, 35));
    record.replace(42, 20, std::string(20, '\0'));
    record.replace(42, std::min<std::size_t>(author.size(), 20), author.substr(0, 20));
    return record;
}

// The labels a file without a record gets: 34 and 16 characters.
inline const std::string DEFAULT_TITLE = "\"Untitled\"" + std::string(24, ' ');
inline const std::string DEFAULT_AUTHOR = "Anonymous" + std::string(7, ' ');

// Any child of a test runs no longer than this; no test depends on how fast anything runs.
inline constexpr int CHILD_LIMIT_MS = 60'000;

struct RunResult {
    int status = -1;       // exit status, or 128 + signal
    int wait_status = -1;  // as waitpid gives it
    bool finished = false;  // false: killed when its time was up
    long peak_rss_kb = 0;   // the child's own peak resident set
    double cpu_seconds = 0;  // the child's own user and system time
    std::string out;
    std::string err;
};

// Runs a command (searched on PATH), in `directory` when given, stdin from /dev/null, and kills it
// once limit_ms have passed.
inline RunResult run_command(std::vector<std::string> command, const std::filesystem::path& directory = {},
                             int limit_ms = CHILD_LIMIT_MS) {
    TempDir capture;
    const std::string out_path = (capture / "stdout").string();
    const std::string err_path = (capture / "stderr").string();
    std::vector<char*> argv;
    for (std::string& part : command) {
        argv.push_back(part.data());
    }
    argv.push_back(nullptr);

    const pid_t child = fork();
    if (child == 0) {
        const int in = open("/dev/null", O_RDONLY);
        const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 ||
            (!directory.empty() && chdir(directory.c_str()) != 0)) {
            _exit(126);
        }
        execvp(argv[0], argv.data());
        _exit(127);
    }
    RunResult result;
    if (child < 0) {
        return result;
    }
    rusage usage{};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit_ms);
    pid_t ended = 0;
    while ((ended = wait4(child, &result.wait_status, WNOHANG, &usage)) == 0 &&
           std::chrono::steady_clock::now() < deadline) {
        poll(nullptr, 0, 5);
    }
    result.finished = ended == child;
    if (!result.finished) {
        kill(child, SIGKILL);
        wait4(child, &result.wait_status, 0, &usage);
    }
    const int raw = result.wait_status;
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    result.peak_rss_kb = usage.ru_maxrss;
    result.cpu_seconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    result.out = read_host_file(out_path);
    result.err = read_host_file(err_path);
    return result;
}

// Runs the packview binary with arguments, in `directory` when given, stdin from /dev/null, and
// kills it once limit_ms have passed. `prefix` goes before the binary (for example a command that
// drops privileges).
inline RunResult run_packview(const std::vector<std::string>& arguments, const std::filesystem::path& directory = {},
                              const std::vector<std::string>& prefix = {}, int limit_ms = CHILD_LIMIT_MS) {
    std::vector<std::string> command = prefix;
    command.push_back(PACKVIEW_BINARY);
    command.insert(command.end(), arguments.begin(), arguments.end());
    return run_command(std::move(command), directory, limit_ms);
}

// One headless snapshot file, read back.
struct Snapshot {
    double time_ms = -1;
    std::string screen;  // 8000 hex digits
    std::string dac;     // 1536 hex digits
    int cursor_column = 0;
    int cursor_row = 0;
    std::string cursor_shape;
    std::optional<bool> bright_backgrounds;
    std::string text_attribute;
    std::vector<std::string> text;
    std::optional<int> exit_code;

    // The 4000 bytes of the screen.
    std::vector<std::uint8_t> cells() const {
        std::vector<std::uint8_t> bytes;
        for (std::size_t i = 0; i + 1 < screen.size(); i += 2) {
            bytes.push_back(static_cast<std::uint8_t>(std::stoi(screen.substr(i, 2), nullptr, 16)));
        }
        return bytes;
    }
    // The cell at (column, row), both from 1, as the PC reads the word: attribute x 256 +
    // character, so a blank is 0720h.
    unsigned cell(int column, int row) const {
        const std::size_t at = (static_cast<std::size_t>(row - 1) * 80 + static_cast<std::size_t>(column - 1)) * 4;
        const auto byte = [&](std::size_t offset) { return static_cast<unsigned>(std::stoul(screen.substr(offset, 2), nullptr, 16)); };
        return byte(at + 2) << 8 | byte(at);
    }
    // The character bytes of `length` cells from (column, row).
    std::string characters(int column, int row, int length) const {
        std::string out;
        for (int i = 0; i < length; ++i) {
            out.push_back(static_cast<char>(cell(column + i, row) & 0xFF));
        }
        return out;
    }
};

// Reads the fields of a snapshot; missing fields stay at their empty values, and so does every
// field of an empty text (a snapshot that was never written). Text that is not JSON throws.
inline Snapshot parse_snapshot(const std::string& text) {
    Snapshot s;
    if (text.empty()) {
        return s;
    }
    const nlohmann::json json = nlohmann::json::parse(text);
    s.time_ms = json.value("time_ms", -1.0);
    s.screen = json.value("screen", "");
    s.dac = json.value("dac", "");
    if (const auto cursor = json.find("cursor"); cursor != json.end() && cursor->is_array() && cursor->size() == 2) {
        s.cursor_column = (*cursor)[0].get<int>();
        s.cursor_row = (*cursor)[1].get<int>();
    }
    s.cursor_shape = json.value("cursor_shape", "");
    if (const auto bright = json.find("bright_backgrounds"); bright != json.end() && bright->is_boolean()) {
        s.bright_backgrounds = bright->get<bool>();
    }
    s.text_attribute = json.value("text_attribute", "");
    s.text = json.value("text", std::vector<std::string>{});
    if (const auto code = json.find("exit_code"); code != json.end() && code->is_number_integer()) {
        s.exit_code = code->get<int>();
    }
    return s;
}

inline Snapshot read_snapshot(const std::filesystem::path& file) { return parse_snapshot(read_host_file(file)); }

// The power-on DAC as a snapshot writes it: 256 entries of red, green, blue in hex.
inline std::string power_on_dac_hex() {
    std::string hex;
    char byte[4];
    for (int index = 0; index < DAC_ENTRIES; ++index) {
        const DacColour colour = power_on_dac_entry(index);
        std::snprintf(byte, sizeof byte, "%02x", colour.red);
        hex += byte;
        std::snprintf(byte, sizeof byte, "%02x", colour.green);
        hex += byte;
        std::snprintf(byte, sizeof byte, "%02x", colour.blue);
        hex += byte;
    }
    return hex;
}

}  // namespace test_support
