/*
 * Builds a static web site from packs of art files and returns the command's exit status. The work
 * goes through a batch runner that calls back twice: once for the listing, which also fills the
 * site model, and then per file to draw it or find it unchanged against the manifest of an earlier
 * run. Pages, the search index and viewer data follow from the finished model, then outputs no
 * longer wanted are removed, and the manifest is written last. Files, packs and manifest entries
 * refer to each other by index into shared vectors, so the listing must be complete before any
 * drawing starts.
 */
#include "app/site_command.h"

#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <system_error>

#include "app/archive_members.h"
#include "app/batch_inputs.h"
#include "app/batch_render.h"
#include "app/printable_text.h"
#include "app/site_catalogue.h"
#include "app/site_drawing.h"
#include "app/site_files.h"
#include "app/site_layout.h"
#include "app/site_manifest.h"
#include "app/site_output.h"
#include "app/site_page_files.h"
#include "app/site_pages.h"
#include "app/standard_streams.h"
#include "frontends/web/extracted_archive_source.h"

namespace fs = std::filesystem;

namespace {

// What the pictures depend on beside their input: a new packview or thumbnail size draws all.
std::string drawing_settings() { return "packview " PACKVIEW_VERSION ", thumbnails " + std::to_string(SITE_THUMBNAIL_WIDTH); }

// The pack's name: the folder's or the file's own ("." and "dir/" by the folder they name).
std::string pack_name(const std::string& operand) {
    std::error_code error;
    fs::path path = fs::path(operand).lexically_normal();
    if (!path.has_filename() || path.filename() == "." || path.filename() == "..") {
        // Normalising leaves "dir/" with no filename and "a/.." as ".", so only the resolved path
        // can give a name.
        path = fs::weakly_canonical(path, error);
    }
    const std::string name = path.filename().string();
    // The root folder has no filename even when resolved, so it falls back to "pack".
    return name.empty() ? std::string("pack") : name;
}

// Whether the host file lies inside the site's own folder (a pack holding the site): its raw
// copies would become art of the next run's.
bool inside(const std::string& file, const fs::path& folder) {
    std::error_code error;
    const fs::path resolved = fs::weakly_canonical(file, error);
    // A path that cannot be resolved counts as outside, so its file stays in the pack.
    if (error || folder.empty()) {
        return false;
    }
    // The comparison goes by path component, not by character: with the folder /a/site, the file
    // /a/site/raw/x uses up the whole folder and is inside, while /a/site2/x differs at the second
    // name and is not.
    const auto [end, rest] = std::mismatch(folder.begin(), folder.end(), resolved.begin(), resolved.end());
    return end == folder.end();
}

// One run of the command from listing to manifest. It keeps a reference to the command line and
// borrows the folder descriptor, so both must outlive it.
class SiteRun {
public:
    SiteRun(const CommandLine& line, int folder_fd)
        : line_(line), folder_fd_(folder_fd), output_(folder_fd, line.render_output, line.sync), old_(read_site_manifest(folder_fd)) {
        site_.version = PACKVIEW_VERSION;
        std::error_code error;
        // Resolved once here because inside() compares it with resolved file paths. If this fails
        // the path is empty and nothing is treated as lying inside the site.
        folder_ = fs::weakly_canonical(line.render_output, error);
        page_files_ = find_page_files(running_program());
        // With other drawing settings the old pictures cannot be reused. Emptying the entries
        // makes each lookup in draw() miss, so every file is drawn again, and it also keeps old
        // entries from being carried into a manifest that names the new settings.
        if (old_.drawing != drawing_settings()) {
            old_.files.clear();
        }
    }

    // Returns 0 when all went well, 1 when a file failed or a page was not written, 2 when the
    // batch itself could not run, and 128 plus the signal number when stopped (130 for SIGINT, 143
    // for SIGTERM).
    int run() {
        if (page_files_.empty()) {
            report("the page's files (packview.js, packview.wasm) are not installed beside packview "
                   "(share/packview/web): the site has no viewer or player links");
        }
        BatchSettings settings;
        settings.output_folder = line_.render_output;
        settings.jobs = line_.jobs;
        settings.quiet = line_.quiet;
        settings.sync = line_.sync;
        // The listing callback has to come first: it creates the site_.files and entries_ elements
        // that draw() reaches through the item's index.
        const BatchEnd end = run_batch_items(
            settings, folder_fd_, [this]() -> const BatchListing& { return list(); },
            [this](const BatchItem& item, const std::vector<std::uint8_t>* bytes, std::string& reason,
                   std::vector<std::string>& notes) { return draw(item, bytes, reason, notes); });
        if (!end.failure.empty()) {
            report(end.failure);
            return 2;
        }
        const std::string counts = std::to_string(end.rendered) + " drawn, " + std::to_string(end.unchanged) + " unchanged, " +
                                   std::to_string(end.failed) + " failed";
        if (end.signal != 0) {
            // The pictures finished before the signal are recorded, so the next run can find them
            // unchanged and go on from there.
            write_manifest(true);
            std::cerr << "packview: stopped by " << (end.signal == SIGINT ? "SIGINT" : "SIGTERM") << ": " << counts << ", "
                      << end.not_done << " not drawn; no pages written\n";
            return 128 + end.signal;
        }
        for (SitePack& pack : site_.packs) {
            // Only the pack's list of indexes is thinned. The elements of site_.files stay where
            // they are, since removing one would shift the indexes held by the packs and by
            // entries_.
            std::erase_if(pack.files, [&](std::size_t file) { return !site_.files[file].drawn; });
        }
        const std::size_t unwritten = write_pages();
        // Removal works from the old manifest, so the new one replaces it on disk only afterwards.
        // A run cut short before that point still leaves the old list of outputs for the next one.
        remove_stale();
        write_manifest(false);
        std::size_t files = 0;
        for (const SitePack& pack : site_.packs) {
            files += pack.files.size();
        }
        std::cerr << "packview: site of " << site_.packs.size() << (site_.packs.size() == 1 ? " pack, " : " packs, ") << files
                  << (files == 1 ? " file" : " files") << " in " << line_.render_output << ": " << counts
                  << (unwritten > 0 ? ", " + std::to_string(unwritten) + " pages not written" : std::string()) << "\n";
        return end.failed > 0 || unwritten > 0 ? 1 : 0;
    }

private:
    // The packs' art files, each pack in a folder of its own under packs/.
    const BatchListing& list() {
        // Folder names already taken in this run. Two packs may share a name but must not share a
        // folder, or their outputs would overwrite each other.
        std::set<std::string> folders;
        for (const std::string& operand : line_.site_packs) {
            BatchListing listed = list_batch_inputs({operand}, "png");
            std::vector<BatchListing::Entry> kept;
            for (std::size_t i = 0; i < listed.size(); ++i) {
                const BatchItem item = listed.item(i);
                // An item without a host path has no place on disk to compare with the site's
                // folder, so it is kept.
                if (item.host_path.empty() || !inside(item.host_path, folder_)) {
                    kept.push_back(listed.entries[i]);
                }
            }
            listed.entries = std::move(kept);
            SitePack pack;
            pack.name = pack_name(operand);
            pack.folder = plain_pack_folder(pack.name);
            // The first pack called blocks gets the folder blocks, the second blocks-2, the third
            // blocks-3. The insert is both the test and the reservation.
            for (int n = 2; !folders.insert(pack.folder).second; ++n) {
                pack.folder = plain_pack_folder(pack.name) + "-" + std::to_string(n);
            }
            std::error_code error;
            // An operand that is a regular file without an art extension is taken as an archive,
            // which write_viewer_packs() later copies whole. For a folder or a single art file the
            // field stays empty.
            if (fs::is_regular_file(operand, error) && !has_art_extension(fs::path(operand).filename().string())) {
                pack.archive = operand;
            }
            for (std::size_t i = 0; i < listed.size(); ++i) {
                SiteFile file;
                // The pack is pushed after this loop, so the current size is the index it will
                // get.
                file.pack = site_.packs.size();
                const std::string output = listed.item(i).output_name;
                // The output name is the path within the pack plus ".png", so cutting four
                // characters from art/a.ans.png gives art/a.ans. This relies on the listing having
                // been made for "png" above.
                file.listed.path = output.substr(0, output.size() - std::string_view(".png").size());
                file.listed.name = fs::path(file.listed.path).filename().string();
                file.listed.size = listed.size_of(i);
                pack.files.push_back(site_.files.size());
                site_.files.push_back(std::move(file));
            }
            // Appended in the same order as the files were pushed onto site_.files, which keeps an
            // item's index in the joined listing equal to its file's index. The listing is moved
            // from, so this must follow the loop that reads it.
            append_listing(listing_, std::move(listed));
            site_.packs.push_back(std::move(pack));
        }
        // Sized once, before any drawing, so that each draw() assigns its own element and the
        // vector does not move meanwhile.
        entries_.resize(site_.files.size());
        return listing_;
    }

    // The key of a file in the manifest, such as packs/blocks/art/a.ans. remove_stale() takes it
    // apart again, so its form must stay in step with the code there.
    static std::string place_of(const SitePack& pack, const SiteFile& file) { return "packs/" + pack.folder + "/" + file.listed.path; }

    // One file: drawn, or found unchanged since the manifest's run.
    std::optional<BatchOutputs> draw(const BatchItem& item, const std::vector<std::uint8_t>* member, std::string& reason,
                                     std::vector<std::string>& notes) {
        const std::size_t index = item.index;
        SiteFile& file = site_.files[index];
        const SitePack& pack = site_.packs[file.pack];
        std::vector<std::uint8_t> read;
        // The bytes are handed in for some items; for the others the pointer is null and they are
        // read from the host path here. A failed read gives no outputs and leaves the reason for
        // the caller.
        if (member == nullptr && !read_host_bytes(item.host_path, ARCHIVE_MEMBER_BYTES_MAX, read, reason)) {
            return std::nullopt;
        }
        const std::vector<std::uint8_t>& bytes = member != nullptr ? *member : read;
        SiteManifestEntry entry;
        entry.input = input_fingerprint(bytes);
        // The order is fixed: picture, thumbnail, raw copy. The drawn bytes are paired with these
        // paths by position further down.
        entry.outputs = {picture_path(pack, file), thumbnail_path(pack, file), raw_path(pack, file)};
        const auto before = old_.files.find(place_of(pack, file));
        // A file is unchanged only if it has an entry, its bytes have the same fingerprint, its
        // outputs would go to the same paths, and the folder still holds all three. Deleting just
        // a thumbnail therefore causes a new drawing.
        if (before != old_.files.end() && before->second.input == entry.input && before->second.outputs == entry.outputs &&
            std::all_of(entry.outputs.begin(), entry.outputs.end(), [&](const std::string& path) { return output_.holds(path); })) {
            // The file is still read, because its page and catalogue record are written anew on
            // each run. The sizes and notes that come from drawing are taken from the manifest
            // afterwards, and so replace anything set by this call.
            read_site_file(bytes, file.listed.name, file);
            const SiteManifestEntry& kept = before->second;
            file.listed.width = kept.width;
            file.listed.height = kept.height;
            file.picture_width = kept.picture_width;
            file.picture_height = kept.picture_height;
            file.thumbnail_width = kept.thumbnail_width;
            file.thumbnail_height = kept.thumbnail_height;
            file.notes = kept.notes;
            file.drawn = true;
            entries_[index] = kept;
            BatchOutputs unchanged;
            unchanged.unchanged = true;
            return unchanged;
        }
        std::optional<SiteDrawing> drawing = draw_site_file(bytes, file.listed.name, file, reason);
        if (!drawing) {
            return std::nullopt;
        }
        notes = file.notes;
        entry.width = file.listed.width;
        entry.height = file.listed.height;
        entry.picture_width = file.picture_width;
        entry.picture_height = file.picture_height;
        entry.thumbnail_width = file.thumbnail_width;
        entry.thumbnail_height = file.thumbnail_height;
        entry.notes = file.notes;
        entries_[index] = entry;
        BatchOutputs outputs;
        outputs.files.push_back({entry.outputs[0], std::move(drawing->picture)});
        outputs.files.push_back({entry.outputs[1], std::move(drawing->thumbnail)});
        // The raw copy is the input byte for byte.
        outputs.files.push_back({entry.outputs[2], std::string(bytes.begin(), bytes.end())});
        return outputs;
    }

    // Writes one page of the site; false (said on standard error) when it cannot be.
    bool put(const std::string& path, std::string_view bytes) {
        std::string reason;
        if (output_.write(path, bytes, reason)) {
            return true;
        }
        // Paths and reasons can hold arbitrary bytes, so both are made printable before they reach
        // the terminal.
        report("cannot write " + printable_text((fs::path(line_.render_output) / path).string()) + ": " + printable_text(reason));
        return false;
    }

    // The page's files under page/, and whether they are all there.
    bool copy_page_files() {
        std::vector<std::string> names(page_file_names().begin(), page_file_names().end());
        std::vector<std::uint8_t> list;
        std::string reason;
        // The list of samples is optional: if it cannot be read, or is larger than 1 MiB, only the
        // fixed names are copied.
        if (read_host_bytes(page_files_ + "/samples/pack.json", 1 << 20, list, reason)) {
            // With exceptions turned off, malformed JSON gives a discarded value, which is not an
            // array, so the loop below sees an empty list.
            const nlohmann::json samples = nlohmann::json::parse(list.begin(), list.end(), nullptr, false);
            for (const nlohmann::json& name : samples.is_array() ? samples : nlohmann::json::array()) {
                // A name is used only if contained_path() returns it unaltered, since it is joined
                // to both the source and the destination folder.
                if (name.is_string() && contained_path(name.get<std::string>()) == name.get<std::string>()) {
                    names.push_back("samples/" + name.get<std::string>());
                }
            }
        }
        bool all = true;
        for (const std::string& name : names) {
            std::vector<std::uint8_t> bytes;
            if (!read_host_bytes(page_files_ + "/" + name, std::uint64_t{256} << 20, bytes, reason)) {
                continue;  // a file the page loads only for some packs, or not in this build
            }
            // put() stands before "&& all" on purpose: the other way round, the first failed write
            // would short-circuit the rest and leave them uncopied. Only a failed write makes the
            // result false; a file that could not be read has been passed over above.
            all = put(std::string(SITE_PAGE_FOLDER) + name, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())) && all;
        }
        return all;
    }

    // What the page's viewer opens for each pack: a folder's files listed in raw/pack.json, or
    // the archive copied. A pack is opened only within the page's bound on a pack's bytes.
    std::size_t write_viewer_packs(bool page) {
        std::size_t unwritten = 0;
        for (SitePack& pack : site_.packs) {
            std::uint64_t bytes = 0;
            nlohmann::json names = nlohmann::json::array();
            for (const std::size_t index : pack.files) {
                bytes += site_.files[index].listed.size;
                names.push_back(site_.files[index].listed.path);
            }
            // The viewer flag needs the page's own files in place, at least one drawn file, and a
            // total size within the bound. It is settled before the pages are made, since they are
            // built from the same site_.
            pack.viewer = page && !pack.files.empty() && bytes <= WEB_PACK_BYTES_MAX;
            // An archive is copied even when the viewer is off for its pack, whereas a folder's
            // pack.json is written only when the viewer will be offered. If either write fails,
            // the viewer is withdrawn and the failure counted.
            if (!pack.archive.empty()) {
                std::vector<std::uint8_t> archive;
                std::string reason;
                if (!read_host_bytes(pack.archive, WEB_PACK_BYTES_MAX, archive, reason)) {
                    report(printable_text(pack.archive) + ": not copied into the site (" + printable_text(reason) + ")");
                    pack.viewer = false;
                    ++unwritten;
                    continue;
                }
                if (!put(archive_path(pack), std::string_view(reinterpret_cast<const char*>(archive.data()), archive.size()))) {
                    pack.viewer = false;
                    ++unwritten;
                }
            } else if (pack.viewer &&
                       !put(raw_folder(pack) + "pack.json", names.dump(1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n")) {
                pack.viewer = false;
                ++unwritten;
            }
        }
        return unwritten;
    }

    // Every page, the search's index, the style and script, the page's own files: how many could
    // not be written.
    std::size_t write_pages() {
        std::size_t unwritten = 0;
        const bool page = !page_files_.empty() && copy_page_files();
        // A failed copy of the page's files counts as one, however many of them failed. When they
        // are not installed at all nothing is counted, so that alone does not turn the exit status
        // into 1.
        if (!page_files_.empty() && !page) {
            ++unwritten;
        }
        unwritten += write_viewer_packs(page);
        const auto count = [&](bool written) { unwritten += written ? 0 : 1; };
        count(put("site/site.css", site_file_text("site.css")));
        count(put("site/site.js", site_file_text("site.js")));
        count(put("site/catalogue.js", site_catalogue_script(site_)));
        count(put("catalogue.json", site_catalogue_json(site_)));
        for (std::size_t pack = 0; pack < site_.packs.size(); ++pack) {
            count(put(pack_page_path(site_.packs[pack]), pack_page(site_, pack)));
            for (const std::size_t file : site_.packs[pack].files) {
                count(put(file_page_path(site_.packs[pack], site_.files[file]), file_page(site_, file)));
            }
        }
        count(put("index.html", index_page(site_)));
        return unwritten;
    }

    // The outputs of files the site held before and holds no more.
    void remove_stale() {
        std::set<std::string> now;
        for (const SiteFile& file : site_.files) {
            // A file that failed in this run is not drawn and so counts as gone: its outputs from
            // an earlier run are removed too.
            if (file.drawn) {
                now.insert(place_of(site_.packs[file.pack], file));
            }
        }
        for (const auto& [place, entry] : old_.files) {
            if (now.count(place) != 0) {
                continue;
            }
            for (const std::string& output : entry.outputs) {
                output_.remove(output);
            }
            // The file page: packs/F/files/PATH.html beside packs/F/PATH's pictures.
            const std::size_t slash = place.find('/', std::string_view("packs/").size());
            if (slash != std::string::npos) {
                output_.remove(place.substr(0, slash) + "/files" + place.substr(slash) + ".html");
            }
        }
    }

    // The manifest of this run; `stopped`: files not reached keep their entries of before.
    void write_manifest(bool stopped) {
        SiteManifest manifest;
        manifest.drawing = drawing_settings();
        // After a full run the manifest starts empty, so a file that failed has no entry and is
        // tried again next time. After a stop it starts from the old entries, and those of the
        // files finished in this run replace them.
        if (stopped) {
            manifest.files = old_.files;
        }
        for (std::size_t i = 0; i < site_.files.size(); ++i) {
            if (site_.files[i].drawn) {
                manifest.files[place_of(site_.packs[site_.files[i].pack], site_.files[i])] = entries_[i];
            }
        }
        put(SITE_MANIFEST_NAME, site_manifest_json(manifest));
    }

    const CommandLine& line_;
    int folder_fd_;
    SiteOutput output_;
    SiteManifest old_;
    Site site_;
    fs::path folder_;
    std::string page_files_;
    BatchListing listing_;
    // Parallel to site_.files: the same index means the same file.
    std::vector<SiteManifestEntry> entries_;        // each file's entry of this run, when drawn
};

}  // namespace

// Returns 2 when the output folder cannot be opened, otherwise the status of the run.
int run_site_command(const CommandLine& line) {
    const int folder_fd = open_batch_folder(line.render_output);
    if (folder_fd < 0) {
        return 2;
    }
    // Declared before the SiteRun so that it is destroyed after it: the descriptor stays open for
    // as long as the run and its output object exist.
    struct Closer {
        int fd;
        ~Closer() { close(fd); }
    } closer{folder_fd};
    SiteRun run(line, folder_fd);
    return run.run();
}
