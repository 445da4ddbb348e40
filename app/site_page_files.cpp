#include "app/site_page_files.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Without these the page cannot run; the others it loads only for some packs.
constexpr const char* NEEDED[] = {"index.html", "packview-page.js", "packview.js", "packview.wasm"};

bool holds_page(const fs::path& folder) {
    std::error_code error;
    for (const char* name : NEEDED) {
        if (!fs::is_regular_file(folder / name, error)) {
            return false;
        }
    }
    return true;
}

// The web build's install rules (frontends/web/web.cmake): the page, the program, the renderer,
// the readers of archives and the list of the sample pack the page opens by itself (its files
// are the ones the list names).
constexpr const char* PAGE_FILES[] = {
    "index.html", "packview-page.js", "sw.js", "packview-render.mjs", "packview.js", "packview.wasm", "packview-render.js",
    "packview-render.wasm", "fflate/index.js", "fflate/LICENSE", "libarchive/libarchive.js", "libarchive/worker-bundle.js",
    "libarchive/libarchive.wasm", "libarchive/LICENSE", "samples/pack.json"};

}  // namespace

std::span<const char* const> page_file_names() {
    return PAGE_FILES;
}

std::string find_page_files(const std::string& program) {
    if (program.empty()) {
        return {};
    }
    const fs::path folder = fs::path(program).parent_path();
    for (const fs::path& candidate : {folder / ".." / "share" / "packview" / "web", folder, folder / ".." / "build-web"}) {
        if (holds_page(candidate)) {
            return candidate.lexically_normal().string();
        }
    }
    return {};
}

std::string running_program() {
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    return error ? std::string() : program.string();
}
