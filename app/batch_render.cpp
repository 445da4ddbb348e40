#include "app/batch_render.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <new>
#include <set>
#include <system_error>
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

    // False, the job dropped, once the queue is closed.
    bool push(Job job) {
        const std::uint64_t size = job.bytes ? job.bytes->size() : 0;
        std::unique_lock lock(mutex_);
        room_.wait(lock, [&] {
            return closed_ || jobs_.empty() || (jobs_.size() < capacity_ && bytes_ + size <= bytes_max_);
        });
        if (closed_) {
            return false;
        }
        bytes_ += size;
        jobs_.push_back(std::move(job));
        ready_.notify_one();
        return true;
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

    // No more jobs; with `drop`, those waiting are dropped too.
    void close(bool drop = false) {
        std::lock_guard lock(mutex_);
        closed_ = true;
        if (drop) {
            jobs_.clear();
            bytes_ = 0;
        }
        ready_.notify_all();
        room_.notify_all();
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

    void finished(bool rendered, std::uint64_t bytes, bool unchanged = false) {
        std::lock_guard lock(mutex_);
        ++progress_.done;
        progress_.bytes += bytes;
        (unchanged ? unchanged_ : rendered ? rendered_ : failed_) += 1;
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
    std::size_t unchanged() const { return unchanged_; }
    std::size_t failed() const { return failed_; }

private:
    std::mutex mutex_;
    bool progress_shown_;
    bool drawn_ = false;
    std::size_t width_ = PROGRESS_WIDTH_DEFAULT;
    std::chrono::steady_clock::time_point started_;
    BatchProgress progress_;
    std::size_t rendered_ = 0;
    std::size_t unchanged_ = 0;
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
std::set<std::size_t> outputs_over_inputs(const BatchListing& listing, const fs::path& folder) {
    std::vector<FileId> inputs;  // sorted: 16 bytes a file
    inputs.reserve(listing.size());
    for (std::size_t i = 0; i < listing.size(); ++i) {
        const BatchItem item = listing.item(i);
        if (const std::optional<FileId> id = file_id(item.host_path.empty() ? item.archive : item.host_path)) {
            inputs.push_back(*id);
        }
    }
    std::sort(inputs.begin(), inputs.end());
    std::set<std::size_t> refused;
    for (std::size_t i = 0; i < listing.size(); ++i) {
        const std::optional<FileId> id = file_id((folder / listing.item(i).output_name).string());
        if (id && std::binary_search(inputs.begin(), inputs.end(), *id)) {
            refused.insert(i);
        }
    }
    return refused;
}

// How a run ended.
struct RunEnd {
    int signal = 0;            // the signal that stopped it, else 0
    std::string failure;       // why it could not run at all, else ""
};

// SIGINT and SIGTERM taken as events while the batch runs: blocked in every thread (the threads
// started meanwhile inherit the mask) and read from a descriptor, so that a stop is handled
// between files, with no temporary left and the summary printed. The mask is restored at the end.
class StopSignals {
public:
    StopSignals() {
        sigemptyset(&set_);
        sigaddset(&set_, SIGINT);
        sigaddset(&set_, SIGTERM);
        blocked_ = pthread_sigmask(SIG_BLOCK, &set_, &previous_) == 0;
        fd_ = blocked_ ? signalfd(-1, &set_, SFD_CLOEXEC | SFD_NONBLOCK) : -1;
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;
    ~StopSignals() {
        if (fd_ >= 0) {
            close(fd_);
        }
        if (blocked_) {
            pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
        }
    }
    int fd() const { return fd_; }
    // The signal that came, or 0.
    int taken() const {
        signalfd_siginfo info{};
        return fd_ >= 0 && ::read(fd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info) ? static_cast<int>(info.ssi_signo) : 0;
    }

private:
    sigset_t set_{};
    sigset_t previous_{};
    bool blocked_ = false;
    int fd_ = -1;
};

class BatchRun {
public:
    BatchRun(const BatchSettings& settings, const RenderBatchOutputs& render, const BatchListing& listing, Reporter& reporter,
             int output_fd)
        : settings_(settings), render_(render), listing_(listing), archives_(listing.archives), reporter_(reporter),
          output_fd_(output_fd), mode_(new_file_mode()),
          queue_(std::max<std::size_t>(1, threads()) * JOBS_QUEUED_PER_THREAD, QUEUED_BYTES_MAX),
          finished_fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
    BatchRun(const BatchRun&) = delete;
    BatchRun& operator=(const BatchRun&) = delete;
    ~BatchRun() {
        if (finished_fd_ >= 0) {
            close(finished_fd_);
        }
    }

    unsigned threads() const { return settings_.jobs; }

    RunEnd run(const std::set<std::size_t>& refused, const StopSignals& signals) {
        // The reader first: the threads that render are as many of those asked for as start.
        std::thread reader;
        try {
            reader = std::thread([this, &refused] { read(refused); });
        } catch (const std::system_error& error) {
            return {0, "cannot start a thread: " + error.code().message()};
        }
        std::vector<std::thread> workers;
        std::string refusal;
        for (unsigned i = 0; i < threads(); ++i) {
            try {
                workers.emplace_back([this, i] { work(i); });
            } catch (const std::system_error& error) {
                refusal = error.code().message();
                break;
            }
        }
        if (workers.empty()) {
            stopped_ = true;
            queue_.close(true);
            reader.join();
            return {0, "cannot start a thread: " + refusal};
        }
        // Where threads ran out, memory has too: a third of those started go on, so that what
        // they need to render is there. The others end and are joined, giving back their stacks,
        // and the line is said before the first file is rendered.
        const std::size_t kept = workers.size() == threads() ? workers.size() : std::max<std::size_t>(1, workers.size() / 3);
        open_gate(kept, false);
        for (std::size_t i = kept; i < workers.size(); ++i) {
            workers[i].join();
        }
        workers.resize(kept);
        if (kept < threads()) {
            reporter_.line("-j " + std::to_string(threads()) + ": rendering on " + std::to_string(kept) +
                           (kept == 1 ? " thread" : " threads") + " (more cannot be started: " + refusal + ")");
        }
        open_gate(kept, true);
        const int signal_number = wait(signals);
        if (signal_number != 0) {
            stopped_ = true;
            queue_.close(true);  // the waiting jobs are dropped; each thread ends its own
        }
        reader.join();
        queue_.close();
        for (std::thread& worker : workers) {
            worker.join();
        }
        reporter_.clear();
        return {signal_number, {}};
    }

    std::size_t not_done() const {
        std::lock_guard lock(done_mutex_);
        return listing_.size() - finished_;
    }

private:
    // Until every item is done or a stop signal comes (its number), the progress redrawn.
    int wait(const StopSignals& signals) {
        reporter_.redraw();  // at once, then at most every PROGRESS_PERIOD
        for (;;) {
            {
                std::lock_guard lock(done_mutex_);
                if (finished_ == listing_.size()) {
                    return 0;
                }
            }
            pollfd events[2] = {{finished_fd_, POLLIN, 0}, {signals.fd(), POLLIN, 0}};
            const int ready = poll(events, 2, static_cast<int>(PROGRESS_PERIOD.count()));
            if (ready > 0 && (events[1].revents & POLLIN) != 0) {
                if (const int taken = signals.taken(); taken != 0) {
                    return taken;
                }
            }
            if (ready == 0) {
                reporter_.redraw();
            }
            if (ready > 0 && (events[0].revents & POLLIN) != 0) {
                std::uint64_t count = 0;
                if (::read(finished_fd_, &count, sizeof count) < 0) {
                    continue;
                }
            }
        }
    }

    // Hands out the items in their order: host files as they are, archive members with their
    // bytes, each archive read through once.
    void read(const std::set<std::size_t>& refused) {
        for (std::size_t i = 0; i < listing_.size() && !stopped_;) {
            if (listing_.archive_of(i) == BatchListing::NO_ARCHIVE) {
                push(i, Job{i, std::nullopt, {}}, refused);
                ++i;
                continue;
            }
            std::size_t end = i;
            while (end < listing_.size() && listing_.archive_of(end) == listing_.archive_of(i)) {
                ++end;
            }
            read_archive(i, end, refused);
            i = end;
        }
    }

    void push(std::size_t i, Job job, const std::set<std::size_t>& refused) {
        if (refused.count(i) != 0) {
            report(i, false, "its output " + listing_.item(i).output_name + " is one of the files rendered");
            return;
        }
        queue_.push(std::move(job));
    }

    // Items first..end are members of one archive, in the archive's order.
    void read_archive(std::size_t first, std::size_t end, const std::set<std::size_t>& refused) {
        std::size_t next = first;
        std::string reason;
        const bool read = read_archive_members(
            listing_.item(first).archive, archives_[listing_.archive_of(first)],
            [&](std::size_t member, std::vector<std::uint8_t>&& bytes, const std::string& error) {
                while (next < end && listing_.member_of(next) < member) {
                    report(next++, false, "not found when the archive was read again");
                }
                if (next < end && listing_.member_of(next) == member) {
                    push(next, Job{next, std::move(bytes), error}, refused);
                    ++next;
                }
                return next < end && !stopped_;
            },
            reason);
        if (stopped_) {
            return;
        }
        const std::string why = read ? std::string("not found when the archive was read again") : "the archive: " + reason;
        while (next < end) {
            report(next++, false, why);
        }
    }

    // The workers numbered `kept` and on end; with `rendering`, those before it begin.
    void open_gate(std::size_t kept, bool rendering) {
        {
            std::lock_guard lock(gate_mutex_);
            kept_ = kept;
            kept_known_ = true;
            rendering_ = rendering;
        }
        gate_.notify_all();
    }

    // Worker `index`, once the run knows how many go on and the others have ended.
    void work(std::size_t index) {
        {
            std::unique_lock lock(gate_mutex_);
            gate_.wait(lock, [&] { return kept_known_; });
            if (index >= kept_) {
                return;
            }
            gate_.wait(lock, [&] { return rendering_; });
        }
        while (std::optional<Job> job = queue_.pop()) {
            try {
                render_job(*job);
            } catch (const std::bad_alloc&) {
                report(job->item, false, std::strerror(ENOMEM));
            }
        }
    }

    void render_job(const Job& job) {
        const BatchItem item = listing_.item(job.item);
        if (!job.failure.empty()) {
            report(job.item, false, job.failure);
            return;
        }
        std::string reason;
        std::vector<std::string> notes;
        std::optional<BatchOutputs> output;
        try {
            output = render_(item, job.bytes ? &*job.bytes : nullptr, reason, notes);
        } catch (const std::bad_alloc&) {
            // Memory runs short (many threads under a limit): this file fails, the others go on.
            output.reset();
            notes.clear();
            reason = std::strerror(ENOMEM);
        }
        if (stopped_) {
            return;  // stopped meanwhile: nothing more is written
        }
        for (const std::string& note : notes) {
            reporter_.line(printable_text(item.label) + ": " + note);
        }
        if (!output) {
            report(job.item, false, reason);
            return;
        }
        if (output->unchanged) {
            report(job.item, false, {}, true);
            return;
        }
        for (const BatchOutput& file : output->files) {
            if (!write_output(file.name, file.bytes, reason)) {
                report(job.item, false, "cannot write " + (fs::path(settings_.output_folder) / file.name).string() + ": " + reason);
                return;
            }
        }
        report(job.item, true, {});
    }

    // The output at its path beneath the output folder, no link followed on the way.
    bool write_output(const std::string& name, const std::string& data, std::string& reason) const {
        const std::size_t slash = name.rfind('/');
        if (slash == std::string::npos) {
            return write_whole_file_at(output_fd_, name, data, mode_, reason, settings_.sync);
        }
        const int folder = open_folder_beneath(output_fd_, std::string_view(name).substr(0, slash), reason);
        if (folder < 0) {
            return false;
        }
        const bool written = write_whole_file_at(folder, name.substr(slash + 1), data, mode_, reason, settings_.sync);
        close(folder);
        return written;
    }

    void report(std::size_t i, bool rendered, const std::string& reason, bool unchanged = false) {
        if (!rendered && !unchanged) {
            reporter_.line(printable_text(listing_.item(i).label) + ": " + printable_text(reason));
        }
        reporter_.finished(rendered, listing_.size_of(i), unchanged);
        std::lock_guard lock(done_mutex_);
        if (++finished_ == listing_.size() && finished_fd_ >= 0) {
            const std::uint64_t one = 1;
            if (write(finished_fd_, &one, sizeof one) < 0) {
                // the wait's poll period finds the end all the same
            }
        }
    }

    const BatchSettings& settings_;
    const RenderBatchOutputs& render_;
    const BatchListing& listing_;
    const std::vector<ArchiveMembers>& archives_;
    Reporter& reporter_;
    const int output_fd_;
    const mode_t mode_;  // read once: the umask is the whole process's, not a thread's
    JobQueue queue_;
    mutable std::mutex done_mutex_;
    std::size_t finished_ = 0;
    const int finished_fd_;
    std::atomic<bool> stopped_{false};
    std::mutex gate_mutex_;
    std::condition_variable gate_;
    bool kept_known_ = false;
    bool rendering_ = false;
    std::size_t kept_ = 0;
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

int open_batch_folder(const std::string& folder) {
    std::error_code made;
    fs::create_directories(folder, made);
    std::error_code error;
    if (!fs::is_directory(folder, error)) {
        // The reason the folder could not be made, not that it is missing afterwards.
        report(folder + ": cannot make the folder: " + (made ? made.message() : error ? error.message() : std::string("not a folder")));
        return -1;
    }
    const int output_fd = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (output_fd < 0) {
        report(folder + ": " + std::strerror(errno));
    }
    return output_fd;
}

BatchEnd run_batch_items(const BatchSettings& given, int output_fd, const ListBatch& list, const RenderBatchOutputs& render) {
    BatchSettings settings = given;
    if (settings.jobs == 0) {
        settings.jobs = available_cores();
    }
    const StopSignals signals;
    const BatchListing& listing = list();
    Reporter reporter(!settings.quiet && isatty(STDERR_FILENO) == 1, listing.size());
    for (const BatchListingFailure& failure : listing.failures) {
        reporter.line(printable_text(failure.label) + ": " + printable_text(failure.reason));
    }
    reporter.failed_before(listing.failures.size());
    BatchRun run(settings, render, listing, reporter, output_fd);
    const RunEnd end = run.run(outputs_over_inputs(listing, settings.output_folder), signals);
    BatchEnd ended;
    ended.rendered = reporter.rendered();
    ended.unchanged = reporter.unchanged();
    ended.failed = reporter.failed();
    ended.not_done = run.not_done();
    ended.signal = end.signal;
    ended.failure = end.failure;
    return ended;
}

int run_batch_render(const BatchSettings& settings, const RenderBatchItem& render) {
    const int output_fd = open_batch_folder(settings.output_folder);
    if (output_fd < 0) {
        return 2;
    }
    struct Closer {
        int fd;
        ~Closer() { close(fd); }
    } closer{output_fd};
    BatchListing listing;
    const BatchEnd end = run_batch_items(
        settings, output_fd, [&]() -> const BatchListing& { return listing = list_batch_inputs(settings.operands, settings.extension); },
        [&render](const BatchItem& item, const std::vector<std::uint8_t>* bytes, std::string& reason,
                  std::vector<std::string>& notes) -> std::optional<BatchOutputs> {
            std::optional<std::string> output = render(item, bytes, reason, notes);
            if (!output) {
                return std::nullopt;
            }
            BatchOutputs outputs;
            outputs.files.push_back({item.output_name, std::move(*output)});
            return outputs;
        });
    if (!end.failure.empty()) {
        report(end.failure);
        return 2;
    }
    const std::string summary = std::to_string(end.rendered) + (end.rendered == 1 ? " file" : " files") + " rendered, " +
                                std::to_string(end.failed) + " failed";
    if (end.signal != 0) {
        std::cerr << "packview: stopped by " << (end.signal == SIGINT ? "SIGINT" : "SIGTERM") << ": " << summary << ", "
                  << end.not_done << " not rendered\n";
        return 128 + end.signal;
    }
    std::cerr << "packview: " << summary << "\n";
    return end.failed > 0 ? 1 : 0;
}
