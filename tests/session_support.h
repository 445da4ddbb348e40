// Headless sessions run in the test's own process, each on a machine of its own, as
// `packview --headless --keys SCRIPT --snapshots DIR PACK` runs one; and the memory a piece of
// work takes in this process.
#pragma once
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/command_line.h"
#include "app/session.h"

namespace session_support {

// The session's exit status; its snapshots go to `snapshots`.
inline int run_headless_in_process(const std::filesystem::path& pack, const std::string& script,
                                   const std::filesystem::path& snapshots) {
    CommandLine line;
    line.mode = CommandLine::Mode::headless;
    line.pack_directory = pack.string();
    line.keys = script;
    line.snapshot_dir = snapshots.string();
    return run_headless_session(line);
}

// A line "NAME:   N kB" of /proc/self/status, in KB; -1 when there is none.
inline long status_kb(const std::string& name) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(name + ":", 0) == 0) {
            return std::stol(line.substr(name.size() + 1));
        }
    }
    return -1;
}

// How far above its resident size when `work` began this process's resident size rose while it
// ran, in KB (the kernel's peak is reset to the current size first), less the pages of its files
// (the test binary and its libraries) read in meanwhile: under memory pressure the kernel drops
// such pages and they come back as the code runs, which is no memory the work took. -1 where the
// kernel cannot tell.
template <class Work>
long peak_growth_kb(Work&& work) {
    std::ofstream("/proc/self/clear_refs") << "5";
    const long start = status_kb("VmRSS");
    const long files_start = status_kb("RssFile");
    work();
    const long peak = status_kb("VmHWM");
    const long files_end = status_kb("RssFile");
    if (start < 0 || peak < 0 || files_start < 0 || files_end < 0) {
        return -1;
    }
    return peak - start - std::max(0L, files_end - files_start);
}

}  // namespace session_support
