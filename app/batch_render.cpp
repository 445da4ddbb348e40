#include "app/batch_render.h"

#include <sched.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

#include "app/archive_members.h"
#include "app/batch_progress.h"
#include "app/printable_text.h"
#include "app/standard_streams.h"
#include "frontends/common/whole_file.h"

namespace fs = std::filesystem;

namespace {

constexpr auto PROGRESS_PERIOD = std::chrono::milliseconds(100);  // at most 10 redraws a second
constexpr std::size_t JOBS_QUEUED_PER_THREAD = 2;
// Archive members waiting for a thread hold at most this many bytes between them (one longer
// member is let through alone), so memory stays bounded however large the pack.
constexpr std::uint64_t QUEUED_BYTES_MAX = std::uint64_t{256} << 20;
constexpr std::size_t PROGRESS_WIDTH_DEFAULT = 80;


struct Job {
    std::size_t item = 0;
    std::optional<std::vector<std::uint8_t>> bytes;  // an archive member's content
    std::string failure;                             // set when the member could not be read
};

// Jobs from the reader to the render threads, bounded in count and in bytes.
class JobQueue {
public:
    JobQueue(std::size_t capacity, std::uint64_t bytes_max) : capacity_(capacity), bytes_max_(bytes_max) {}

    void push(Job job) {
        const std::uint64_t size = job.bytes ? job.bytes->size() : 0;
        std::unique_lock lock(mutex_);
        room_.wait(lock, [&] {
            return jobs_.empty() || (jobs_.size() < capacity_ && bytes_ + size <= bytes_max_);
        });
        bytes_ += size;
        jobs_.push_back(std::move(job));
        ready_.notify_one();
    }

    // The next job, or nothing once the queue is closed and empty.
    std::optional<Job> pop() {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [&] { return !jobs_.empty() || closed_; });
        if (jobs_.empty()) {
            return std::nullopt;
        }
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        bytes_ -= job.bytes ? job.bytes->size() : 0;
        room_.notify_one();
        return job;
    }

    void close() {
        std::lock_guard lock(mutex_);
        closed_ = true;
        ready_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::condition_variable room_;
    std::deque<Job> jobs_;
    std::size_t capacity_;
    std::uint64_t bytes_max_;
    std::uint64_t bytes_ = 0;
    bool closed_ = false;
};

// Standard error shared by the threads: failure lines, notes, and the progress line drawn under
// them on a terminal.
class Reporter {
public:
    Reporter(bool progress, std::size_t total) : progress_shown_(progress), started_(std::chrono::steady_clock::now()) {
        progress_.total = total;
        if (progress_shown_) {
            winsize size{};
            width_ = ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 1 ? size.ws_col - 1U : PROGRESS_WIDTH_DEFAULT;
        }
    }

    void line(const std::string& text) {
        std::lock_guard lock(mutex_);
        if (drawn_) {
            std::cerr << progress_clear();
            drawn_ = false;
        }
        report(text);
    }

    void finished(bool rendered, std::uint64_t bytes) {
        std::lock_guard lock(mutex_);
        ++progress_.done;
        progress_.bytes += bytes;
        rendered ? ++rendered_ : ++failed_;
    }

    void failed_before(std::size_t count) {
        std::lock_guard lock(mutex_);
        failed_ += count;
    }

    void redraw() {
        if (!progress_shown_) {
            return;
        }
        std::lock_guard lock(mutex_);
        std::cerr << progress_redraw(progress_line(progress_, std::chrono::steady_clock::now() - started_, width_)) << std::flush;
        drawn_ = true;
    }

    void clear() {
        std::lock_guard lock(mutex_);
        if (drawn_) {
            std::cerr << progress_clear() << std::flush;
            drawn_ = false;
        }
    }

    std::size_t rendered() const { return rendered_; }
    std::size_t failed() const { return failed_; }

private:
    std::mutex mutex_;
    bool progress_shown_;
    bool drawn_ = false;
    std::size_t width_ = PROGRESS_WIDTH_DEFAULT;
    std::chrono::steady_clock::time_point started_;
    BatchProgress progress_;
    std::size_t rendered_ = 0;
    std::size_t failed_ = 0;
};

using FileId = std::pair<dev_t, ino_t>;

std::optional<FileId> file_id(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        return std::nullopt;
    }
    return FileId{info.st_dev, info.st_ino};
}

// The items whose output would be written over one of the batch's own inputs: the outputs would
// then depend on which file is rendered first.
std::set<std::size_t> outputs_over_inputs(const std::vector<BatchItem>& items, const fs::path& folder) {
    std::set<FileId> inputs;
    for (const BatchItem& item : items) {
        const std::string& path = item.host_path.empty() ? item.archive : item.host_path;
        if (const std::optional<FileId> id = file_id(path)) {
            inputs.insert(*id);
        }
    }
    std::set<std::size_t> refused;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::optional<FileId> id = file_id((folder / items[i].output_name).string());
        if (id && inputs.count(*id) != 0) {
            refused.insert(i);
        }
    }
    return refused;
}

class BatchRun {
public:
    BatchRun(const BatchSettings& settings, const RenderBatchItem& render, const BatchListing& listing, Reporter& reporter)
        : settings_(settings), render_(render), items_(listing.items), reporter_(reporter), mode_(new_file_mode()),
          queue_(std::max<std::size_t>(1, threads()) * JOBS_QUEUED_PER_THREAD, QUEUED_BYTES_MAX) {}

    unsigned threads() const { return settings_.jobs; }

    void run(const std::set<std::size_t>& refused) {
        std::vector<std::thread> workers;
        for (unsigned i = 0; i < threads(); ++i) {
            workers.emplace_back([this] { work(); });
        }
        std::thread reader([this, &refused] { read(refused); });
        reporter_.redraw();  // at once, then at most every PROGRESS_PERIOD
        std::unique_lock lock(done_mutex_);
        while (!done_.wait_for(lock, PROGRESS_PERIOD, [&] { return finished_ == items_.size(); })) {
            lock.unlock();
            reporter_.redraw();
            lock.lock();
        }
        lock.unlock();
        reader.join();
        queue_.close();
        for (std::thread& worker : workers) {
            worker.join();
        }
        reporter_.clear();
    }

private:
    // Hands out the items in their order: host files as they are, archive members with their
    // bytes, each archive read through once.
    void read(const std::set<std::size_t>& refused) {
        for (std::size_t i = 0; i < items_.size();) {
            if (items_[i].archive.empty()) {
                push(i, Job{i, std::nullopt, {}}, refused);
                ++i;
                continue;
            }
            std::size_t end = i;
            while (end < items_.size() && items_[end].archive == items_[i].archive) {
                ++end;
            }
            read_archive(i, end, refused);
            i = end;
        }
    }

    void push(std::size_t i, Job job, const std::set<std::size_t>& refused) {
        if (refused.count(i) != 0) {
            report(i, false, "its output " + items_[i].output_name + " is one of the files rendered");
            return;
        }
        queue_.push(std::move(job));
    }

    // Items first..end are members of one archive, in the archive's order.
    void read_archive(std::size_t first, std::size_t end, const std::set<std::size_t>& refused) {
        std::size_t next = first;
        std::string reason;
        const bool read = read_archive_members(
            items_[first].archive,
            [&](std::size_t member, std::vector<std::uint8_t>&& bytes, const std::string& error) {
                while (next < end && items_[next].member < member) {
                    report(next++, false, "not found when the archive was read again");
                }
                if (next < end && items_[next].member == member) {
                    push(next, Job{next, std::move(bytes), error}, refused);
                    ++next;
                }
                return next < end;
            },
            reason);
        const std::string why = read ? std::string("not found when the archive was read again") : "the archive: " + reason;
        while (next < end) {
            report(next++, false, why);
        }
    }

    void work() {
        while (std::optional<Job> job = queue_.pop()) {
            render_job(*job);
        }
    }

    void render_job(const Job& job) {
        const BatchItem& item = items_[job.item];
        if (!job.failure.empty()) {
            report(job.item, false, job.failure);
            return;
        }
        std::string reason;
        std::vector<std::string> notes;
        const std::optional<std::string> output = render_(item, job.bytes ? &*job.bytes : nullptr, reason, notes);
        for (const std::string& note : notes) {
            reporter_.line(printable_text(item.label) + ": " + note);
        }
        if (!output) {
            report(job.item, false, reason);
            return;
        }
        const fs::path target = fs::path(settings_.output_folder) / item.output_name;
        std::error_code ignored;
        fs::create_directories(target.parent_path(), ignored);  // a failure shows in the write
        if (!write_whole_file(target.string(), *output, mode_, reason, settings_.sync)) {
            report(job.item, false, "cannot write " + target.string() + ": " + reason);
            return;
        }
        report(job.item, true, {});
    }

    void report(std::size_t i, bool rendered, const std::string& reason) {
        if (!rendered) {
            reporter_.line(printable_text(items_[i].label) + ": " + printable_text(reason));
        }
        reporter_.finished(rendered, items_[i].size);
        std::lock_guard lock(done_mutex_);
        if (++finished_ == items_.size()) {
            done_.notify_all();
        }
    }

    const BatchSettings& settings_;
    const RenderBatchItem& render_;
    const std::vector<BatchItem>& items_;
    Reporter& reporter_;
    const mode_t mode_;  // read once: the umask is the whole process's, not a thread's
    JobQueue queue_;
    std::mutex done_mutex_;
    std::condition_variable done_;
    std::size_t finished_ = 0;
};

}  // namespace

unsigned available_cores() {
#ifdef __linux__
    // The cores this process may run on (a container or taskset may give it fewer).
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) {
        return static_cast<unsigned>(CPU_COUNT(&set));
    }
#endif
    return std::max(1U, std::thread::hardware_concurrency());
}

int run_batch_render(const BatchSettings& given, const RenderBatchItem& render) {
    BatchSettings settings = given;
    if (settings.jobs == 0) {
        settings.jobs = available_cores();
    }
    std::error_code error;
    fs::create_directories(settings.output_folder, error);
    if (!fs::is_directory(settings.output_folder, error)) {
        report(settings.output_folder + ": cannot make the folder: " + (error ? error.message() : std::string("not a folder")));
        return 2;
    }
    const BatchListing listing = list_batch_inputs(settings.operands, settings.extension);
    Reporter reporter(!settings.quiet && isatty(STDERR_FILENO) == 1, listing.items.size());
    for (const BatchListingFailure& failure : listing.failures) {
        reporter.line(printable_text(failure.label) + ": " + printable_text(failure.reason));
    }
    reporter.failed_before(listing.failures.size());
    BatchRun run(settings, render, listing, reporter);
    run.run(outputs_over_inputs(listing.items, settings.output_folder));
    std::cerr << "packview: " << reporter.rendered() << (reporter.rendered() == 1 ? " file" : " files") << " rendered, "
              << reporter.failed() << " failed\n";
    return reporter.failed() > 0 ? 1 : 0;
}
