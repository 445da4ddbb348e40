// packview --render PACK... -o DIR/: every art file of the packs rendered into DIR, on several
// threads, each output the bytes `--render FILE` gives for that file alone, written whole.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/batch_inputs.h"

// One file's render: the output's bytes, or nothing with reason set; notes are what the render
// says about the file beside its output (drawn in part, wider than the page). Called from many
// threads at once. `bytes` holds an archive member's content; for a host file it is null and the
// file is read from item.host_path.
using RenderBatchItem = std::function<std::optional<std::string>(const BatchItem& item, const std::vector<std::uint8_t>* bytes,
                                                                 std::string& reason, std::vector<std::string>& notes)>;

// What one item of a batch gives beside its notes: its outputs, each a path inside DIR (plain
// folder names) and its bytes, or `unchanged` where the outputs there are already what the item
// would give (nothing is written then). Called from many threads at once.
struct BatchOutput {
    std::string name;
    std::string bytes;
};
struct BatchOutputs {
    std::vector<BatchOutput> files;
    bool unchanged = false;
};
using RenderBatchOutputs = std::function<std::optional<BatchOutputs>(const BatchItem& item, const std::vector<std::uint8_t>* bytes,
                                                                     std::string& reason, std::vector<std::string>& notes)>;

struct BatchSettings {
    std::vector<std::string> operands;
    std::string output_folder;
    std::string extension;  // added to each output name: png, bin, utf8
    unsigned jobs = 0;      // threads; 0: the cores available
    bool quiet = false;     // no progress line
    bool sync = false;      // each output on disk before it is renamed into place (--sync)
};

// The cores this process may run on.
unsigned available_cores();

// How a run of a batch's items ended: the items rendered, found unchanged and failed (those of
// the listing's failures among them), and those left when a stop signal came (its number), or
// why it could not run at all.
struct BatchEnd {
    std::size_t rendered = 0;
    std::size_t unchanged = 0;
    std::size_t failed = 0;
    std::size_t not_done = 0;
    int signal = 0;
    std::string failure;
};

// Runs the items that `list` gives (a listing the caller keeps) into the folder open as
// `output_fd` (settings.output_folder names it in messages), each output written whole beneath it
// without following a link; each failure, the listing's too, reported on standard error as it
// comes, the progress line on a terminal. SIGINT and SIGTERM, from the listing on, stop it
// between files.
using ListBatch = std::function<const BatchListing&()>;
BatchEnd run_batch_items(const BatchSettings& settings, int output_fd, const ListBatch& list, const RenderBatchOutputs& render);

// The output folder, made where missing and opened: its descriptor, or -1 with the message
// reported on standard error.
int open_batch_folder(const std::string& folder);

// Renders the batch, reporting each failure on standard error as it comes and at the end
// "N files rendered, M failed". 0 when all were rendered, 1 when any failed, 2 when the output
// folder cannot be made.
int run_batch_render(const BatchSettings& settings, const RenderBatchItem& render);
