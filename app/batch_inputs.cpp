#include "app/batch_inputs.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <map>
#include <system_error>

#include "app/archive_members.h"
#include "core/art_format.h"

namespace fs = std::filesystem;

namespace {

bool is_hidden(const fs::path& name) {
    const std::string text = name.filename().string();
    return !text.empty() && text[0] == '.';
}

// The art files under a folder, at any depth: their paths relative to it, by name.
std::vector<fs::path> art_files_under(const fs::path& folder, std::string& reason) {
    std::vector<fs::path> found;
    std::error_code error;
    fs::recursive_directory_iterator walk(folder, fs::directory_options::skip_permission_denied, error);
    if (error) {
        reason = error.message();
        return found;
    }
    for (const fs::recursive_directory_iterator end; walk != end; walk.increment(error)) {
        if (error) {
            reason = error.message();
            break;
        }
        const fs::directory_entry& entry = *walk;
        if (is_hidden(entry.path())) {
            if (entry.is_directory(error) && !entry.is_symlink(error)) {
                walk.disable_recursion_pending();
            }
            continue;
        }
        // A link to a regular file counts as the file; linked folders are not followed (the
        // iterator does not by default), so no link can make the walk go round.
        if (entry.is_regular_file(error) && has_art_extension(entry.path().filename().string())) {
            // Taken from the walk's own path, never resolved: a link's output stands where the
            // link does.
            found.push_back(entry.path().lexically_relative(folder));
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

class Collector {
public:
    explicit Collector(std::string_view extension) : extension_(extension) {}

    void add(BatchItem item, const std::string& name) {
        item.output_name = name + "." + extension_;
        if (const std::string clash = clash_of(item.output_name); !clash.empty()) {
            listing.failures.push_back({item.label, clash});
            return;
        }
        taken_.emplace(item.output_name, item.label);
        for (std::size_t slash = item.output_name.find('/'); slash != std::string::npos;
             slash = item.output_name.find('/', slash + 1)) {
            folders_.emplace(item.output_name.substr(0, slash), item.label);
        }
        listing.items.push_back(std::move(item));
    }

    BatchListing listing;

private:
    // Why an output cannot be had: its name is taken, it is a folder another output needs, or one
    // of its folders is another's output. "" when it can.
    std::string clash_of(const std::string& output) const {
        if (const auto at = taken_.find(output); at != taken_.end()) {
            return "its output " + output + " is already " + at->second + "'s";
        }
        if (const auto at = folders_.find(output); at != folders_.end()) {
            return "its output " + output + " is a folder of " + at->second + "'s";
        }
        for (std::size_t slash = output.find('/'); slash != std::string::npos; slash = output.find('/', slash + 1)) {
            if (const auto at = taken_.find(output.substr(0, slash)); at != taken_.end()) {
                return "its output's folder " + at->first + " is " + at->second + "'s output";
            }
        }
        return {};
    }

    std::string extension_;
    std::map<std::string, std::string> taken_;    // output name: the input that has it
    std::map<std::string, std::string> folders_;  // folder of an output: the first input in it
};

void add_folder(Collector& collector, const std::string& operand) {
    std::string reason;
    const std::vector<fs::path> files = art_files_under(operand, reason);
    if (!reason.empty()) {
        collector.listing.failures.push_back({operand, reason});
    }
    for (const fs::path& relative : files) {
        BatchItem item;
        item.host_path = (fs::path(operand) / relative).string();
        item.label = item.host_path;
        std::error_code error;
        item.size = fs::file_size(item.host_path, error);
        collector.add(std::move(item), relative.string());
    }
}

void add_archive(Collector& collector, const std::string& operand) {
    ArchiveMembers listed;
    std::string reason;
    if (!list_archive_members(operand, listed, reason)) {
        collector.listing.failures.push_back({operand, reason});
        return;
    }
    // What could not be read is a failure of the batch, named as the members are.
    for (const ArchiveMembers::Unreadable& unreadable : listed.unreadable) {
        collector.listing.failures.push_back({operand + ":" + unreadable.name, unreadable.reason});
    }
    if (!listed.damage.empty()) {
        collector.listing.failures.push_back({operand, listed.damage});
    }
    const std::size_t archive = collector.listing.archives.size();
    for (std::size_t i = 0; i < listed.members.size(); ++i) {
        const std::string name = contained_path(listed.members[i].path);
        if (name.empty()) {
            continue;
        }
        BatchItem item;
        item.label = operand + ":" + listed.members[i].path;
        item.archive = operand;
        item.member = i;
        item.listing = archive;
        item.size = listed.members[i].size;
        collector.add(std::move(item), name);
    }
    collector.listing.archives.push_back(std::move(listed));
}

}  // namespace

bool has_art_extension(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) {
        return false;
    }
    return format_named_by_extension(name).has_value();
}

std::string contained_path(std::string_view member_path) {
    std::string out;
    std::size_t start = 0;
    while (start <= member_path.size()) {
        const std::size_t end = member_path.find_first_of("/\\", start);
        const std::string_view part =
            member_path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (!part.empty() && part != "." && part != "..") {
            if (!out.empty()) {
                out += '/';
            }
            out += part;
        }
        if (end == std::string_view::npos) {
            break;
        }
        start = end + 1;
    }
    return out;
}

BatchListing list_batch_inputs(const std::vector<std::string>& operands, std::string_view extension) {
    Collector collector(extension);
    for (const std::string& operand : operands) {
        std::error_code error;
        const fs::file_status status = fs::status(operand, error);
        if (error) {
            collector.listing.failures.push_back({operand, error.message()});
        } else if (fs::is_directory(status)) {
            add_folder(collector, operand);
        } else if (has_art_extension(fs::path(operand).filename().string())) {
            if (!fs::is_regular_file(status)) {
                collector.listing.failures.push_back({operand, "not a regular file"});
                continue;
            }
            BatchItem item;
            item.host_path = operand;
            item.label = operand;
            item.size = fs::file_size(operand, error);
            collector.add(std::move(item), fs::path(operand).filename().string());
        } else {
            add_archive(collector, operand);
        }
    }
    return std::move(collector.listing);
}
