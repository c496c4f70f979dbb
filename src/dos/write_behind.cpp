/*
 * Passes filled buffers through a mutex-guarded queue to worker threads, which write each one to
 * its descriptor and put the emptied buffer back for reuse. A buffer counts as out from take()
 * until a worker or giveBack() returns it, and take() blocks at the limit, so a slow disk holds
 * the producer back. start() comes first; finish() drains the queue and joins the workers, while
 * stop() empties the queue before joining them. In the Emscripten build start() reports false and
 * nothing is queued.
 */
#include "dos/write_behind.h"

#ifdef __EMSCRIPTEN__

// The page has no threads: every file is written by its writer.
namespace vexilo {
struct WriteBehind::State {};
WriteBehind::WriteBehind() = default;
WriteBehind::~WriteBehind() = default;
bool WriteBehind::start(unsigned, std::size_t) { return false; }
bool WriteBehind::running() const { return false; }
std::vector<uint8_t> WriteBehind::take() { return {}; }
void WriteBehind::giveBack(std::vector<uint8_t>) {}
void WriteBehind::hand(int, std::vector<uint8_t>) {}
int WriteBehind::error() const { return 0; }
int WriteBehind::finish() { return 0; }
void WriteBehind::stop() {}
}  // namespace vexilo

#else

#include <fcntl.h>

#include <cerrno>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "dos/host_storage.h"

namespace vexilo {

struct WriteBehind::State {
    struct File {
        int fd;
        std::vector<uint8_t> bytes;
    };
    std::mutex mutex;
    std::condition_variable handed;    // a file to write, or the end
    std::condition_variable returned;  // a buffer free again
    std::deque<File> files;
    std::vector<std::vector<uint8_t>> spare;
    std::size_t buffersOut = 0;  // taken and not yet back
    std::size_t buffers = 0;
    int error = 0;
    bool ending = false;
    std::vector<std::thread> threads;

    void write(File& f) {
        int code = 0;
        // No lock is held during the write, so other threads keep queueing and writing meanwhile.
        if (writeAll(f.fd, f.bytes.data(), f.bytes.size(), code))
            (void)::sync_file_range(f.fd, 0, 0, SYNC_FILE_RANGE_WRITE);
        std::lock_guard<std::mutex> hold(mutex);
        if (code != 0 && error == 0) error = code;
    }

    void run() {
        for (;;) {
            File f;
            {
                std::unique_lock<std::mutex> hold(mutex);
                handed.wait(hold, [this] { return ending || !files.empty(); });
                // Leaves only on an empty queue, so files still queued when finish() sets ending
                // are written first.
                if (files.empty()) return;
                f = std::move(files.front());
                files.pop_front();
                if (error != 0) f.fd = -1;  // the set fails: the rest need no writing
            }
            if (f.fd >= 0) write(f);
            // A skipped file's buffer goes back too, or take() could wait forever; clear() keeps
            // its capacity for the next file.
            f.bytes.clear();
            {
                std::lock_guard<std::mutex> hold(mutex);
                spare.push_back(std::move(f.bytes));
                --buffersOut;
            }
            returned.notify_one();
        }
    }
};

WriteBehind::WriteBehind() : state_(std::make_unique<State>()) {}

WriteBehind::~WriteBehind() { stop(); }

bool WriteBehind::start(unsigned threads, std::size_t buffers) {
    stop();
    State& s = *state_;
    s.error = 0;
    s.ending = false;
    s.buffersOut = 0;
    // With a limit of 0, take() would never return.
    s.buffers = buffers > 0 ? buffers : 1;
    for (unsigned t = 0; t < threads; ++t) {
        try {
            s.threads.emplace_back([&s] { s.run(); });
        } catch (const std::system_error&) {
            break;  // no more threads to be had: fewer do the work
        }
    }
    return !s.threads.empty();
}

bool WriteBehind::running() const { return !state_->threads.empty(); }

std::vector<uint8_t> WriteBehind::take() {
    State& s = *state_;
    std::unique_lock<std::mutex> hold(s.mutex);
    // With two buffers, a third take() waits here until one comes back.
    s.returned.wait(hold, [&s] { return s.buffersOut < s.buffers; });
    ++s.buffersOut;
    if (s.spare.empty()) return {};
    std::vector<uint8_t> bytes = std::move(s.spare.back());
    s.spare.pop_back();
    return bytes;
}

void WriteBehind::giveBack(std::vector<uint8_t> bytes) {
    State& s = *state_;
    {
        std::lock_guard<std::mutex> hold(s.mutex);
        bytes.clear();
        s.spare.push_back(std::move(bytes));
        // start() zeroes the count, so a buffer taken before it and returned after it would wrap
        // the unsigned count.
        if (s.buffersOut > 0) --s.buffersOut;
    }
    s.returned.notify_one();
}

void WriteBehind::hand(int fd, std::vector<uint8_t> bytes) {
    State& s = *state_;
    {
        std::lock_guard<std::mutex> hold(s.mutex);
        s.files.push_back({fd, std::move(bytes)});
    }
    s.handed.notify_one();
}

int WriteBehind::error() const {
    std::lock_guard<std::mutex> hold(state_->mutex);
    return state_->error;
}

int WriteBehind::finish() {
    State& s = *state_;
    {
        std::lock_guard<std::mutex> hold(s.mutex);
        s.ending = true;
    }
    // Every idle worker has to wake and see ending, or the joins below would hang.
    s.handed.notify_all();
    for (std::thread& t : s.threads) t.join();
    s.threads.clear();
    return error();
}

void WriteBehind::stop() {
    State& s = *state_;
    {
        std::lock_guard<std::mutex> hold(s.mutex);
        // Queued buffers were counted by take(), and no worker will return them: with 3 out, 2 of
        // them queued and 1 being written, the count drops to 1 and the worker takes it to 0.
        s.buffersOut -= s.files.size();
        for (State::File& f : s.files) s.spare.push_back(std::move(f.bytes));
        s.files.clear();
    }
    finish();
}

}  // namespace vexilo

#endif
