// Whole files written from a few threads while their writer goes on with the
// next ones: the safe write of a long series (safe_file.h) hands each
// complete file over, its descriptor and its bytes, and a thread writes them
// and starts their write-back. Nothing above the file layer sees a thread.
//
// The bytes travel in a few buffers that go round: take() waits while all of
// them are handed over, so the memory stays a few files' worth however long
// the series.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace vexilo {

class WriteBehind {
public:
    WriteBehind();
    ~WriteBehind();  // stop()
    WriteBehind(const WriteBehind&) = delete;
    WriteBehind& operator=(const WriteBehind&) = delete;

    // Starts up to `threads` threads with `buffers` buffers between them;
    // false when not one thread could be had (the caller writes itself).
    bool start(unsigned threads, std::size_t buffers);
    bool running() const;

    // An empty buffer for the next file's bytes; waits while every buffer
    // is handed over.
    std::vector<uint8_t> take();
    // A buffer taken and not handed over, for the next take().
    void giveBack(std::vector<uint8_t> bytes);
    // fd gets the bytes, then the start of their write-back. fd stays the
    // caller's, who closes it only after finish() or stop().
    void hand(int fd, std::vector<uint8_t> bytes);

    // 0 while every write so far succeeded, else the errno of the first one
    // that failed; the files handed over after it are not written.
    int error() const;
    // Waits until every handed file is written and the threads have ended;
    // then error().
    int finish();
    // Drops the files not begun, waits for those under way, ends the threads.
    void stop();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace vexilo
