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

// Renders the batch, reporting each failure on standard error as it comes and at the end
// "N files rendered, M failed". 0 when all were rendered, 1 when any failed, 2 when the output
// folder cannot be made.
int run_batch_render(const BatchSettings& settings, const RenderBatchItem& render);
