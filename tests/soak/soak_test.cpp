// A long seeded random session through the whole program, in-process: a host
// of its own makes up the user's next action whenever the program waits, so
// each action can be chosen for the state the program is really in (the
// selection, the icons on disk), and checks what the last action did against
// the work file, the icon files and a model of the editor. Every waiting
// point also checks that the work file holds whole records.
//
// VEXILO_SOAK_STEPS (default 10000, 2500 under AddressSanitizer) and
// VEXILO_SOAK_SEED (default 1) change the run; the seed is printed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "host/close_signals.h"
#include "host/host.h"
#include "library/command_state.h"
#include "library/icon_record.h"
#include "shell/main_screen_layout.h"
#include "shell/program.h"
#include "shell/run_program.h"
#include "support/stroke_reference.h"
#include "ui/graph/graph.h"

namespace vexilo {
namespace {

namespace fs = std::filesystem;
using testing::readFileBytes;
using testing::ScopedChdir;
using testing::TempDir;

#if defined(__SANITIZE_ADDRESS__)
// Fewer steps under AddressSanitizer, since its instrumentation slows each step. Both defaults
// stay above the 2000 steps from which the test also demands that the main kinds of action ran.
constexpr int DefaultSteps = 2500;
#else
constexpr int DefaultSteps = 10000;
#endif

// A record of the work file is 900 pixel bytes followed by one flag byte at index 900: zero for a
// live icon, anything else for a deleted one. Icon files hold bare 900-byte images without the
// flag.
constexpr int RecordBytes = 901;
constexpr int ImageBytes = 900;
// The pixel value that fills a blank icon. It is also the last palette slot, so painting with it
// erases.
constexpr uint8_t Clear = 16;
constexpr int MaxIcons = 400;  // keeps Save below ten files and the run short

// An unset or empty variable gives the fallback. Text that is no number gives 0 through atoi, and
// 0 steps means the session sends Quit at its first waiting point.
int envNumber(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

using Image = std::vector<uint8_t>;  // 900 bytes, column by column

// Names made only of keys that are no command, so that a stray key reaching
// the main screen could do nothing.
const char* const SaveNames[] = {"B1Z", "B22Z", "G3Z", "H44Z", "K5Z", "M66Z", "N7Z", "P88Z"};
// These names differ from SaveNames, so an export does not overwrite a saved series; Load draws
// from both kinds.
const char* const ExportNames[] = {"T1Z", "T2Z", "W3Z"};

// What the editor does to the picture, replayed on a model.
struct EditorModel {
    // Coordinates run from 1 to 30 and the index is (x - 1) * 30 + (y - 1), so (2, 1) is byte 30.
    // This matches the pixel order of a record, which lets the two be compared byte by byte.
    Image pixels;
    // The colours each edit session is expected to start with. A new model is made for each
    // session, so a palette choice does not carry over to the next one.
    uint8_t left = 1, right = 6;
    // An upper bound on the pixels that may differ. Flips and rotation move a dot but keep the
    // count, and painting over a dot leaves the bound merely too generous. Only a fill makes the
    // whole picture known again.
    int unknownDots = 0;  // random dots since the last fill: positions the model cannot know

    uint8_t& at(int x, int y) { return pixels[static_cast<size_t>((x - 1) * 30 + (y - 1))]; }
    // Mirrors left to right: column x changes places with 31 - x. Fifteen columns are enough, as
    // going on to 30 would swap them all back.
    void flipVertical() {
        for (int x = 1; x <= 15; ++x)
            for (int y = 1; y <= 30; ++y) std::swap(at(x, y), at(31 - x, y));
    }
    void flipHorizontal() {
        for (int x = 1; x <= 30; ++x)
            for (int y = 1; y <= 15; ++y) std::swap(at(x, y), at(x, 31 - y));
    }
    // The copy is needed because cells are overwritten while others still have to be read from
    // them. For example, the new (1, 30) takes the old (1, 1).
    void rotate() {  // anticlockwise: old (X, Y) ends at (Y, 31 - X)
        Image old = pixels;
        for (int x = 1; x <= 30; ++x)
            for (int y = 1; y <= 30; ++y) at(x, y) = old[static_cast<size_t>((31 - y - 1) * 30 + (x - 1))];
    }
};

// What to verify once an action is done; the value is also the index into actionCounts_. None
// marks an action whose result is not predicted, so that only the check made at each waiting point
// covers it.
enum class Check : uint8_t { None, Add, Delete, Undelete, Clear, Select, EditSave, EditAbort, Save, Export,
                             Load, Unchanged, Grew };

// What the program should have done, as a snapshot from before the action. base() fills in the
// common part when the action is chosen, the chooser adds its own fields, and wait() adds buffer
// and fileBefore when the last step is handed over.
struct Expectation {
    Check check = Check::None;
    std::string before;      // the work file when the action was chosen
    int32_t selected = 0;    // selectedIcon then
    int32_t target = 0;      // the cell clicked (Select)
    std::string path;        // Save: the typed name's file; Export, Load: the file
    std::string fileBefore;  // Load: the file's bytes at Enter
    Image buffer;            // recordBuffer's picture when the name was entered
    EditorModel model;       // EditSave
    // Taken when the action is chosen, so a beep during any of its steps counts towards the single
    // one allowed for a failed Load.
    size_t tonesBefore = 0;
    bool fileExists = false;
};

// One piece of input. Move and Click use x and y, while Press and Release act where the pointer
// already is. A Click spans two waiting points, and a Hold lasts until the simulated clock reaches
// its end.
struct Step {
    enum Op : uint8_t { Keys, Move, Press, Release, Click, Hold } op = Keys;
    std::string bytes;
    uint16_t x = 0, y = 0, button = 0;
    uint64_t ms = 0;
    std::optional<Expectation> expect;  // checked at the waiting point after this step
};

// The program calls wait() when it wants input, and that call drives the whole session: it checks
// the previous action, refills queue_ when it is empty and hands over one step. Time is simulated,
// so the run needs no real pauses.
class SoakHost : public Host {
public:
    SoakHost(const fs::path& workspace, int steps, unsigned seed)
        : workspace_(workspace), stepsLeft_(steps), random_(seed) {}

    bool pointerAvailable() override { return true; }
    void openDisplay() override {}
    void closeDisplay() override {}
    // Once the session is closed, pump, wait and delay all throw, so whichever the program calls
    // next ends it.
    void pump() override {
        if (closed_) throw HostClosed{};
    }
    void wait(const Frame&, int) override;
    // Moves the clock forward without sleeping. No input arrives and nothing is checked here; both
    // happen only in wait().
    void delay(const Frame&, int ms) override {
        if (closed_) throw HostClosed{};
        if (ms > 0) clockMs_ += static_cast<uint64_t>(ms);
    }
    // Time passes only through wait(), one millisecond a call, and through delay(). A loop that
    // reads the clock without calling either would see it stand still.
    uint64_t nowMs() override { return clockMs_; }
    void warpPointer(uint16_t x, uint16_t y) override { input_.warp(x, y); }
    void tone(unsigned hz) override {
        if (hz != 0) ++tones_;
    }
    void silence() override {}

    bool quitSent() const { return quitSent_; }
    uint64_t waits() const { return waits_; }
    int actions(Check c) const { return actionCounts_[static_cast<size_t>(c)]; }
    int failures() const { return failures_; }
    const std::vector<std::string>& messages() const { return messages_; }

private:
    // Checks ---------------------------------------------------------------
    std::string workFile() const { return readFileBytes(workspace_ / "TempSprt.A#$"); }
    static int32_t countOf(const std::string& w) { return static_cast<int32_t>(w.size() / RecordBytes); }
    // Icons are numbered from 1, so record 3 starts at byte 1802. n must lie between 1 and
    // countOf(w); substr throws when the start is past the end of the string.
    static std::string record(const std::string& w, int32_t n) {
        return w.substr(static_cast<size_t>(n - 1) * RecordBytes, RecordBytes);
    }
    // Stores the failure instead of asserting, and returns the condition so that a caller can stop
    // before reading records that may not exist.
    bool expectTrue(bool ok, const std::string& what) {
        if (!ok) {
            ++failures_;
            // Reported after the run: the console is being captured meanwhile.
            messages_.push_back(what + " (after " + std::to_string(waits_) + " waiting points, action " +
                                std::to_string(actionNumber_) + ": " + lastAction_ + ")");
        }
        return ok;
    }
    void checkEveryWait();
    void checkExpectation(const Expectation& e);
    void checkSave(const Expectation& e, const std::string& w);
    std::string hostPath(const std::string& name) const { return (workspace_ / "ICONS" / name).string(); }

    // Choosing actions -----------------------------------------------------
    void chooseAction();
    // Gives 0 to n - 1, so n must be at least 1. All choices come from the one generator, in the
    // order of the calls; adding or removing a draw therefore changes the rest of the session for
    // a given seed.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
    bool chance(int percent) { return pick(100) < percent; }
    void push(Step::Op op, uint16_t x = 0, uint16_t y = 0, uint16_t button = 0, std::string bytes = {},
              uint64_t ms = 0) {
        Step s;
        s.op = op;
        s.x = x;
        s.y = y;
        s.button = button;
        s.bytes = std::move(bytes);
        s.ms = ms;
        queue_.push_back(std::move(s));
    }
    // All the bytes arrive at one waiting point, as if typed ahead. Text that must be read at
    // separate waiting points needs separate calls.
    void key(const std::string& bytes) { push(Step::Keys, 0, 0, 0, bytes); }
    void click(int x, int y, uint16_t button = 1) {
        push(Step::Click, static_cast<uint16_t>(x), static_cast<uint16_t>(y), button);
    }
    void move(int x, int y) { push(Step::Move, static_cast<uint16_t>(x), static_cast<uint16_t>(y)); }
    // Takes the pointer's position when the step is delivered, so a move() has to be queued first.
    void press(uint16_t button) { push(Step::Press, 0, 0, button); }
    void release(uint16_t button) { push(Step::Release, 0, 0, button); }
    void hold(uint64_t ms) { push(Step::Hold, 0, 0, 0, {}, ms); }
    // A command by its key (either case) or by a click anywhere on its button.
    void command(char letter) {
        // The letter must be a capital found in commandKeys, since both the lower-case key and the
        // button's place are derived from it.
        if (chance(50)) {
            key(std::string(1, chance(50) ? letter : static_cast<char>(letter - 'A' + 'a')));
        } else {
            // Button k covers x from 50 * k to 50 * k + 38 and y from 421 to 450. For k = 3 the
            // click falls between 150 and 188.
            int k = static_cast<int>(commandKeys.find(letter));
            click(50 * k + pick(39), 421 + pick(30));
        }
    }
    // Attaches to the step queued last, so call it after all steps of the action are queued.
    // Attached earlier, the check would run in the middle of the action.
    void expectAfterLast(Expectation e) { queue_.back().expect = std::move(e); }
    // May be called after the action's keys are queued: queued steps reach the program only
    // through wait(), so the work file and the selection are still those from before the action.
    Expectation base(Check c) {
        Expectation e;
        e.check = c;
        e.before = workFile();
        e.selected = selectedIcon;
        e.tonesBefore = tones_;
        return e;
    }
    void chooseEditSession();
    void chooseSave();
    void chooseExport();
    void chooseLoad();
    void typeName(const std::string& name);

    fs::path workspace_;
    int stepsLeft_;
    std::mt19937 random_;
    std::deque<Step> queue_;
    // The expectation of the step already delivered, kept until the program next waits with no
    // release or hold outstanding.
    std::optional<Expectation> pending_;
    uint16_t pendingRelease_ = 0;
    bool holding_ = false;
    uint64_t holdEndMs_ = 0;
    uint64_t clockMs_ = 0;
    uint64_t waits_ = 0;
    size_t tones_ = 0;
    bool closed_ = false;
    bool quitSent_ = false;
    int failures_ = 0;
    // Set by the mere presence of the variable, even if it is empty. The trace goes to stderr
    // because stdout is captured during the run.
    bool trace_ = std::getenv("VEXILO_SOAK_TRACE") != nullptr;
    std::vector<std::string> messages_;
    int actionNumber_ = 0;
    std::string lastAction_;
    int actionCounts_[16] = {};
};

// The order matters: first the check that holds at any moment, then the second half of a click or
// a running hold, then the result of the last action, and only then new input. Delivering input
// before the check would mix two actions.
void SoakHost::wait(const Frame&, int) {
    if (closed_) throw HostClosed{};
    ++waits_;
    ++clockMs_;
    checkEveryWait();
    // The release gets a waiting point of its own, so the program can see the button down before
    // it goes up. Returning here also puts off the pending check until the click is complete.
    if (pendingRelease_ != 0) {
        input_.applyButton(pendingRelease_, false, input_.pointer().x, input_.pointer().y);
        pendingRelease_ = 0;
        return;
    }
    if (holding_) {
        // While the button is held the program keeps polling with no new input, and each call
        // brings the clock one millisecond nearer to the end.
        if (clockMs_ < holdEndMs_) return;
        holding_ = false;
    }
    // The program waits for the next step: what the last one asked for is
    // done. (A press is taken only after the poll that follows it, which may
    // be the waiting point that applies the release.)
    if (pending_) {
        Expectation e = std::move(*pending_);
        pending_.reset();
        checkExpectation(e);
    }
    // After more than 20 failures the program's state is too far from the expected one for further
    // checks to tell much, so the session stops.
    if (failures_ > 20 || quitSent_) {
        // Quit should have ended the program before it waited again.
        expectTrue(!quitSent_, "the program waited again after Quit");
        closed_ = true;
        throw HostClosed{};
    }
    if (queue_.empty()) {
        // The budget is looked at only when the queue is empty, so an action already begun is
        // finished even if stepsLeft_ drops below zero. Quit is thus always sent between actions.
        if (stepsLeft_ <= 0) {
            key("q");
            quitSent_ = true;
        } else {
            chooseAction();
        }
    }
    Step step = std::move(queue_.front());
    queue_.pop_front();
    if (trace_)
        std::fprintf(stderr, "wait %llu: %s op %d (%u,%u) b%u '%s' sel %d count %d\n",
                     static_cast<unsigned long long>(waits_), lastAction_.c_str(), step.op, step.x, step.y,
                     step.button, step.bytes.c_str(), selectedIcon, countOf(workFile()));
    // Counts steps delivered, not waiting points or actions: an edit session uses up one for each
    // of its clicks, moves and keys.
    --stepsLeft_;
    if (step.expect) {
        // The picture the next new icon file will start with.
        step.expect->buffer.assign(recordBuffer.pixels.bytes.begin(), recordBuffer.pixels.bytes.end());
        // Read at the last step, before the program acts on it, so the check compares with the
        // bytes that Load is about to find.
        if (step.expect->check == Check::Load) step.expect->fileBefore = readFileBytes(step.expect->path);
        pending_ = std::move(step.expect);
    }
    switch (step.op) {
    case Step::Keys:
        // The loop goes by the string's length, so the zero byte that introduces an arrow or
        // function key gets through. The cast keeps \xff at 255 where char is signed.
        for (char c : step.bytes) input_.applyKey(static_cast<uint8_t>(c));
        break;
    case Step::Move: input_.applyMotion(step.x, step.y); break;
    case Step::Press: input_.applyButton(step.button, true, input_.pointer().x, input_.pointer().y); break;
    case Step::Release: input_.applyButton(step.button, false, input_.pointer().x, input_.pointer().y); break;
    case Step::Click:
        input_.applyButton(step.button, true, step.x, step.y);
        pendingRelease_ = step.button;
        break;
    case Step::Hold:
        holding_ = true;
        holdEndMs_ = clockMs_ + step.ms;
        break;
    }
}

// Runs even while an action is half done, so a record written in pieces across a waiting point is
// caught: 1802 bytes are two icons, 1801 are an error.
void SoakHost::checkEveryWait() {
    std::error_code ec;
    auto size = fs::file_size(workspace_ / "TempSprt.A#$", ec);
    expectTrue(!ec, "the work file is missing while the program runs");
    expectTrue(size % RecordBytes == 0, "the work file is " + std::to_string(size) + " bytes, not whole records");
}

void SoakHost::checkExpectation(const Expectation& e) {
    const std::string w = workFile();
    const int32_t before = countOf(e.before), now = countOf(w);
    // Judged against the library as it was when the action was chosen. The selection can be 0 or
    // lie beyond the last icon, for instance after Clear.
    const bool selectionValid = e.selected >= 1 && e.selected <= before;
    // A work file shorter than n records compares as different, because the two ranges then have
    // unequal lengths.
    auto prefixSame = [&](int32_t n) { return w.compare(0, static_cast<size_t>(n) * RecordBytes, e.before, 0,
                                                        static_cast<size_t>(n) * RecordBytes) == 0; };
    // True only if the number of icons is unchanged too, so after it succeeds any record that
    // existed before can be read from w.
    auto othersSame = [&](int32_t except) {
        if (now != before) return false;
        for (int32_t n = 1; n <= now; ++n)
            if (n != except && record(w, n) != record(e.before, n)) return false;
        return true;
    };
    // The flag is added as a single character; written as a string literal, the zero byte would be
    // taken for the end of the text and lost.
    const std::string blank = std::string(ImageBytes, static_cast<char>(Clear)) + '\0';

    switch (e.check) {
    case Check::None: break;
    case Check::Add:
        expectTrue(now == before + 1 && prefixSame(before) && record(w, now) == blank,
                   "Add blank did not append one blank live icon");
        if (now <= INT16_MAX) expectTrue(selectedIcon == now, "Add blank did not select the new icon");
        break;
    case Check::Delete:
    case Check::Undelete: {
        // These commands are also issued on purpose without a valid selection, and must then leave
        // the file as it was, byte for byte.
        if (!selectionValid) {
            expectTrue(w == e.before, "Delete/Undelete without a valid selection changed the library");
            break;
        }
        std::string want = record(e.before, e.selected);
        bool deleting = e.check == Check::Delete;
        // Only zero or non-zero counts, not the exact mark. Deleting a deleted icon or reviving a
        // live one therefore passes as well, provided the pixels stay the same.
        bool flagOk = deleting ? record(w, e.selected)[900] != 0 : record(w, e.selected)[900] == 0;
        expectTrue(othersSame(e.selected) && flagOk && record(w, e.selected).compare(0, 900, want, 0, 900) == 0,
                   std::string(deleting ? "Delete did not just mark the selected icon "
                                        : "Undelete did not just revive the selected icon ") +
                       std::to_string(e.selected) + " (flag " + std::to_string(record(w, e.selected)[900]) +
                       ", icons " + std::to_string(before) + " -> " + std::to_string(now) + ")");
        break;
    }
    // Clear has to empty the file. Icons merely marked as deleted would still count as records and
    // fail here.
    case Check::Clear: expectTrue(now == 0, "Clear left " + std::to_string(now) + " icons"); break;
    case Check::Select: {
        // A click on a cell beyond the last icon keeps the old selection: with 5 icons and icon 2
        // selected, a click on cell 7 must leave 2.
        int32_t want = e.target <= before ? e.target : e.selected;
        expectTrue(w == e.before, "a click on the grid changed the library");
        expectTrue(selectedIcon == want, "a click on cell " + std::to_string(e.target) + " selected " +
                                             std::to_string(selectedIcon) + ", not " + std::to_string(want));
        break;
    }
    case Check::EditAbort: expectTrue(w == e.before, "an aborted edit changed the library"); break;
    case Check::EditSave: {
        // Stops here if the count changed, since the selected record might no longer be there to
        // read.
        if (!expectTrue(othersSame(e.selected), "an edit changed other icons than its own")) break;
        std::string got = record(w, e.selected);
        // Deleted icons can be edited too, and saving the edit must bring them back to life.
        expectTrue(got[900] == 0, "a saved edit left the icon deleted");
        int differing = 0;
        for (int i = 0; i < ImageBytes; ++i)
            if (static_cast<uint8_t>(got[static_cast<size_t>(i)]) != e.model.pixels[static_cast<size_t>(i)])
                ++differing;
        // Each random dot can account for one differing pixel at most. Without dots since the last
        // fill, or since the start, the match has to be exact.
        expectTrue(differing <= e.model.unknownDots,
                   "the saved picture differs from the editing in " + std::to_string(differing) + " pixels");
        break;
    }
    case Check::Save: checkSave(e, w); break;
    case Check::Export: {
        expectTrue(w == e.before, "Export changed the library");
        std::string file = readFileBytes(e.path);
        // An exported file is two images, 1800 bytes: the record buffer's picture and then the
        // selected icon, without its flag byte.
        std::string want = std::string(e.buffer.begin(), e.buffer.end()) +
                           record(e.before, e.selected).substr(0, ImageBytes);
        expectTrue(file == want, "the exported file " + e.path + " is not the buffer and the icon (" +
                                     std::to_string(file.size()) + " bytes)");
        break;
    }
    case Check::Load: {
        if (!e.fileExists) {
            expectTrue(w == e.before, "a failed Load changed the library");
            expectTrue(tones_ == e.tonesBefore + 1, "a failed Load gave " + std::to_string(tones_ - e.tonesBefore) +
                                                        " beeps, not one");
            break;
        }
        std::string want = e.before;
        // Starts at 1 because the first image of an icon file is its leading record, not an icon
        // to load. A file of 2700 bytes thus adds two icons, each with a live flag.
        for (size_t k = 1; k < e.fileBefore.size() / ImageBytes; ++k)
            want += e.fileBefore.substr(k * ImageBytes, ImageBytes) + '\0';
        expectTrue(w == want, "Load of " + e.path + " did not append its icons, live and unchanged");
        break;
    }
    case Check::Unchanged: expectTrue(w == e.before, "a command that changes nothing changed the library"); break;
    case Check::Grew: {
        // How many icons a held button adds depends on its repeat timing, so at least one is
        // required and each new one must be blank.
        bool ok = now > before && prefixSame(before);
        for (int32_t n = before + 1; ok && n <= now; ++n) ok = record(w, n) == blank;
        expectTrue(ok, "a held Add blank did not add blank icons only");
        break;
    }
    }
}

// The typed name's series: the fifth character from the end numbers the
// files when the work file has more than 59 records; the first holds 59 live
// icons, every further one 60, and each new file starts with a copy of its
// first icon.
void SoakHost::checkSave(const Expectation& e, const std::string& w) {
    expectTrue(w == e.before, "Save changed the library");
    std::vector<std::string> live;
    for (int32_t n = 1; n <= countOf(w); ++n)
        if (record(w, n)[900] == 0) live.push_back(record(w, n).substr(0, ImageBytes));
    // Numbering depends on all records, deleted ones included, while the number of files depends
    // on live ones. With 70 records of which 20 are deleted, a single file is written, but its
    // name is numbered.
    const bool numbered = countOf(w) > 59;
    // Rounds up the icons left after the first 59. With 130 live icons this is 1 + 130 / 60 = 3
    // files, holding 59, 60 and 11.
    const size_t files = live.size() <= 59 ? 1 : 1 + (live.size() - 59 + 59) / 60;
    size_t first = 0;
    for (size_t f = 1; f <= files; ++f) {
        std::string path = e.path;
        // Replaces the character before ".ico": B1Z.ico becomes B11.ico, then B12.ico. One digit
        // is enough, because MaxIcons icons fill seven files.
        if (numbered) path[path.size() - 5] = static_cast<char>('0' + f);
        size_t count = std::min(live.size() - first, static_cast<size_t>(f == 1 ? 59 : 60));
        // From the second file on, the leading image is the file's first icon, which the loop then
        // adds again, so 11 icons make 12 images. With no live icons the one file holds the buffer
        // alone.
        std::string want = f == 1 ? std::string(e.buffer.begin(), e.buffer.end()) : live[first];
        for (size_t i = 0; i < count; ++i) want += live[first + i];
        std::string got = readFileBytes(path);
        expectTrue(got.size() % ImageBytes == 0, path + " is " + std::to_string(got.size()) + " bytes");
        expectTrue(got == want, path + " does not hold the " + std::to_string(count) + " live icons " +
                                    std::to_string(first + 1) + ".. after its leading record (" +
                                    std::to_string(got.size()) + " bytes)");
        first += count;
    }
}

void SoakHost::typeName(const std::string& name) {
    // Sometimes a slip of the finger, taken back.
    if (chance(20)) {
        key(name + "Y");
        key("\b");
    } else if (!name.empty()) {
        key(name);
    }
    // The explicit length of 2 is needed because the string begins with a zero byte.
    if (chance(10)) key(std::string("\0K", 2));  // an arrow key changes nothing
    // Enter comes last, so the expectation a caller attaches afterwards belongs to the moment the
    // name is accepted.
    key("\r");
}

void SoakHost::chooseSave() {
    command('S');
    std::string typed = chance(15) ? "" : SaveNames[pick(std::size(SaveNames))];
    typeName(typed);
    Expectation e = base(Check::Save);
    e.path = hostPath(typed.empty() ? "Vexilo.ico" : typed + ".ico");
    expectAfterLast(std::move(e));
}

void SoakHost::chooseExport() {
    command('X');
    std::string typed = ExportNames[pick(std::size(ExportNames))];
    typeName(typed);
    Expectation e = base(Check::Export);
    e.path = hostPath(typed + ".ico");
    expectAfterLast(std::move(e));
}

void SoakHost::chooseLoad() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(workspace_ / "ICONS")) {
        if (entry.path().extension() != ".ico") continue;
        auto size = entry.file_size();
        // Leaves out files that could push the library past MaxIcons. The leading image is counted
        // as well, so the estimate is one too high for a whole file.
        if (countOf(workFile()) + static_cast<int32_t>(size / ImageBytes) <= MaxIcons)
            names.push_back(entry.path().filename().string());
    }
    // The order of a directory listing is unspecified; without sorting, the same seed could load
    // different files on another run.
    std::sort(names.begin(), names.end());
    command('L');
    Expectation e = base(Check::Load);
    if (names.empty() || chance(15)) {
        // None of the names used by Save or Export can produce this file, so the Load must fail.
        typeName("NOFILE9");
        e.path = hostPath("NOFILE9.ico");
    } else {
        std::string name = names[static_cast<size_t>(pick(static_cast<int>(names.size())))];
        typeName(name.substr(0, name.size() - 4));  // the prompt adds ".ico"
        e.path = hostPath(name);
        e.fileExists = true;
    }
    expectAfterLast(std::move(e));
}

// Needs a valid selection. The whole session is queued ahead, and each step is applied to the
// model in the same order, so the model ends as the picture the editor should save.
void SoakHost::chooseEditSession() {
    Expectation e = base(Check::EditSave);
    const std::string icon = record(e.before, e.selected);
    e.model.pixels.assign(icon.begin(), icon.begin() + ImageBytes);
    EditorModel& m = e.model;
    command('E');
    // Cell (x, y) is a 10 by 10 pixel square starting at (10x + 20, 10y + 50): cell (1, 1) spans
    // 30 to 39 across and 60 to 69 down.
    auto cellPoint = [&](int x, int y) { return std::pair{10 * x + 20 + pick(10), 10 * y + 50 + pick(10)}; };
    const int actions = 1 + pick(12);
    for (int a = 0; a < actions; ++a) {
        const bool right = chance(35);
        uint16_t button = right ? 2 : 1;
        // A reference into the model, so a palette click below changes the colour that later steps
        // of the session paint with.
        uint8_t& colour = right ? m.right : m.left;
        switch (pick(12)) {
        case 0: case 1: case 2: case 3: {  // paint a cell
            int x = 1 + pick(30), y = 1 + pick(30);
            auto [mx, my] = cellPoint(x, y);
            click(mx, my, button);
            m.at(x, y) = colour;
            break;
        }
        case 4: {  // a drag with the left button, along straight lines
            int x = 1 + pick(30), y = 1 + pick(30);
            auto [mx, my] = cellPoint(x, y);
            move(mx, my);
            press(1);
            // The press alone already paints the cell under the pointer, even if no movement
            // follows. The drag uses the left colour whatever button was drawn above.
            m.at(x, y) = m.left;
            for (int n = pick(6); n > 0; --n) {
                // The next point is at most three cells away in each direction and is clamped to
                // the picture, so the drag does not leave the grid.
                const int nx = std::clamp(x + pick(7) - 3, 1, 30), ny = std::clamp(y + pick(7) - 3, 1, 30);
                const auto [tx, ty] = cellPoint(nx, ny);
                std::vector<std::pair<int, int>> line;
                try {
                    line = testing::idealLinePixels(mx, my, tx, ty);
                } catch (const std::invalid_argument&) {
                    // This leg is dropped before any move is queued, and the start point stays the
                    // same, so the next leg is still computed from where the pointer really is.
                    continue;  // halfway between two pixels: no one answer to check against
                }
                // The model paints each cell that the pointer's straight path crosses, not just
                // the two ends.
                for (auto [cx, cy] : testing::editorCellsOf(line)) m.at(cx, cy) = m.left;
                x = nx;
                y = ny;
                mx = tx;
                my = ty;
                move(mx, my);
            }
            release(1);
            break;
        }
        case 5: case 6: {  // a palette slot, gap and clear swatch included
            int mx = 5 + pick(419);
            click(mx, 375 + pick(21), button);
            // Slots are 25 pixels wide from x = 5: 130 gives slot 5, and the largest value drawn,
            // 423, gives 16, the clear colour.
            colour = static_cast<uint8_t>((mx - 5) / 25);
            break;
        }
        case 7: {  // fill, flips, rotation
            int k = 2 + pick(4);
            // The buttons are 9 pixels high and 10 apart, starting at y = 67. Numbers 0 and 1 are
            // save and abort, so k runs from 2 to 5, and fill (k = 2) covers 87 to 95.
            click(400 + pick(11), 67 + 10 * k + pick(9), button);
            if (k == 2) {
                std::fill(m.pixels.begin(), m.pixels.end(), colour);
                m.unknownDots = 0;
            }
            if (k == 3) m.flipVertical();
            if (k == 4) m.flipHorizontal();
            if (k == 5) m.rotate();
            break;
        }
        case 8:  // a random dot
            click(400 + pick(11), 127 + pick(9), button);
            ++m.unknownDots;
            break;
        case 9:  // a right click on save or abort, a label, the gap between buttons: nothing
            switch (pick(3)) {
            case 0: click(400 + pick(11), 67 + pick(19), 2); break;
            case 1: click(420 + pick(150), 65 + pick(70), button); break;
            // y = 76 is the one free line between save (67 to 75) and abort (77 to 85). If it
            // ended the editor, the remaining steps would land on the main screen.
            default: click(400 + pick(11), 76, button); break;
            }
            break;
        default: {  // outside everything
            click(340 + pick(50), 150 + pick(200), button);
            break;
        }
        }
    }
    // Each session must end with one of these two left clicks; otherwise the next action's input
    // would go to the editor instead of the main screen.
    if (chance(75)) {
        click(400 + pick(11), 67 + pick(9));  // Save changes and exit
    } else {
        click(400 + pick(11), 77 + pick(9));  // Abort changes and exit
        e.check = Check::EditAbort;
    }
    expectAfterLast(std::move(e));
}

void SoakHost::chooseAction() {
    ++actionNumber_;
    const int32_t count = countOf(workFile());
    const bool selectionValid = selectedIcon >= 1 && selectedIcon <= count;
    // An action that is impossible now, such as an edit without a selection, is drawn again before
    // anything is queued. Others, such as select, are possible in any state, so the loop comes to
    // an end.
    for (;;) {
        const int roll = pick(100);
        if (roll < 12) {
            if (count >= MaxIcons) continue;
            lastAction_ = "add";
            command('A');
            expectAfterLast(base(Check::Add));
        } else if (roll < 30) {
            lastAction_ = "select";
            // Reaches up to three cells past the last icon to try empty ones, but stays within the
            // 273 cells of the grid, 13 rows of 21.
            int32_t target = 1 + pick(std::min(count + 3, 273));
            Expectation e = base(Check::Select);
            e.target = target;
            // Cells are 30 pixels square and start at 1. Cell 23 is in the second column of the
            // second row, so the click falls between 31 and 60 both ways.
            click((target - 1) % 21 * 30 + 1 + pick(30), (target - 1) / 21 * 30 + 1 + pick(30), chance(20) ? 2 : 1);
            expectAfterLast(std::move(e));
        } else if (roll < 37) {
            lastAction_ = "delete";
            command('D');
            expectAfterLast(base(Check::Delete));
        } else if (roll < 42) {
            lastAction_ = "undelete";
            command('U');
            expectAfterLast(base(Check::Undelete));
        } else if (roll < 56) {
            if (!selectionValid) continue;
            lastAction_ = "edit";
            chooseEditSession();
        } else if (roll < 64) {
            lastAction_ = "save";
            chooseSave();
        } else if (roll < 68) {
            if (!selectionValid) continue;
            lastAction_ = "export";
            chooseExport();
        } else if (roll < 75) {
            lastAction_ = "load";
            chooseLoad();
        } else if (roll < 78) {
            lastAction_ = "list";
            command('F');
            key(chance(50) ? std::string("\0H", 2) : std::string("k"));
            expectAfterLast(base(Check::Unchanged));
        } else if (roll < 80 || (count > MaxIcons - 50 && roll < 85)) {
            lastAction_ = "clear";
            command('C');
            expectAfterLast(base(Check::Clear));
        } else if (roll < 84) {
            lastAction_ = "redraw";
            if (chance(30))
                key("\xff");
            else
                command('R');
            expectAfterLast(base(Check::Unchanged));
        } else if (roll < 92) {
            lastAction_ = "keys that are no command";
            static const std::string noise[] = {"1", "z", "\x01", "\r", "\x1b", std::string("\0H", 2),
                                                std::string("\0;", 2), "7", " "};
            key(noise[pick(std::size(noise))]);
            expectAfterLast(base(Check::Unchanged));
        } else if (roll < 96) {
            // Keys typed while a redraw runs stop it and become the next commands.
            lastAction_ = "keys during a redraw";
            // No expectation is attached, because which keys act, and on which icon, depends on
            // where the redraw is stopped.
            static const char burst[] = "RADUrad";
            std::string text = "R";
            for (int n = 1 + pick(3); n > 0; --n) text += burst[pick(7)];
            // Close to the limit only redraws are sent, since the burst could otherwise add up to
            // three icons.
            if (count + 4 >= MaxIcons) text = "RR";
            key(text);
        } else if (roll < 98) {
            if (count + 10 >= MaxIcons) continue;
            lastAction_ = "Add blank held down";
            // x = 460 lies on the button with index 9, which spans 450 to 488. A hold can add
            // several icons, hence the wider margin of ten above.
            move(9 * 50 + 10, 430);
            press(1);
            hold(static_cast<uint64_t>(300 + pick(600)));
            release(1);
            // Attached to the release, so the new icons are checked only once the button is up and
            // the repeating is over.
            expectAfterLast(base(Check::Grew));
        } else {
            lastAction_ = "a middle click, a click on nothing";
            // The strip from y = 391 to 419 lies below the last row of the grid and above the
            // command buttons.
            click(pick(640), 391 + pick(29), chance(50) ? 4 : 1);
            expectAfterLast(base(Check::Unchanged));
        }
        // Counted while the steps are still queued, because the expectation is moved out of the
        // step when it is delivered.
        ++actionCounts_[static_cast<size_t>(queue_.back().expect ? queue_.back().expect->check : Check::None)];
        return;
    }
}

TEST(Soak, SeededSessionKeepsTheLibraryAndEveryFileWhole) {
    const int steps = envNumber("VEXILO_SOAK_STEPS", DefaultSteps);
    const unsigned seed = static_cast<unsigned>(envNumber("VEXILO_SOAK_SEED", 1));
    std::printf("soak: %d steps, seed %u\n", steps, seed);

    TempDir dir;
    dir.mkdir("ICONS");
    // The relative path is resolved from the current directory, hence the change of directory
    // below; hostPath() looks for icon files in the same folder.
    dir.write("VEXILO.CFG", "PATH=ICONS\r\n");
    ScopedChdir cd(dir.path());
    // The graphics state and the close request are global to the process, so whatever an earlier
    // test left there has to be cleared before the program starts.
    graph::reset();
    clearCloseRequest();
    SoakHost host(dir.path(), steps, seed);
    int code = 0;
    {
        // The captured text is fetched before stdout is restored, and the comparison comes after
        // that, so a failure message is not swallowed by the capture.
        testing::CaptureStdout out;  // the banner, and a runtime error report if any
        code = runProgram(host);
        std::string text = out.text();
        out.restore();
        EXPECT_EQ(text, testing::bannerLines) << "the console shows more than the banner";
    }
    graph::reset();

    for (const std::string& m : host.messages()) ADD_FAILURE() << m;
    EXPECT_EQ(host.failures(), 0);
    // Tells a program that ended by itself from one that obeyed Quit; an early end could otherwise
    // pass with no failures and code 0.
    EXPECT_TRUE(host.quitSent()) << "the session ended before its last step";
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(dir.exists("TempSprt.A#$")) << "the work file outlived Quit";
    // Only the configuration file and the icon folder may remain, so any temporary file the
    // program leaves behind is reported by name.
    for (const std::string& name : dir.list())
        EXPECT_TRUE(name == "VEXILO.CFG" || name == "ICONS") << "stray file " << name;
    // The session did what it is for: every kind of action ran.
    if (steps >= 2000) {
        // Guards against a session that passes because it did little. Shorter runs are exempt,
        // since the rarer kinds, such as Clear at about 2 percent, may not come up.
        for (Check c : {Check::Add, Check::Select, Check::Delete, Check::Undelete, Check::EditSave,
                        Check::EditAbort, Check::Save, Check::Export, Check::Load, Check::Clear, Check::Grew})
            EXPECT_GT(host.actions(c), 0) << "no action of kind " << static_cast<int>(c);
    }
    std::printf("soak: %llu waiting points; adds %d, selects %d, deletes %d, undeletes %d, edits saved %d, "
                "aborted %d, saves %d, exports %d, loads %d, clears %d\n",
                static_cast<unsigned long long>(host.waits()), host.actions(Check::Add), host.actions(Check::Select),
                host.actions(Check::Delete), host.actions(Check::Undelete), host.actions(Check::EditSave),
                host.actions(Check::EditAbort), host.actions(Check::Save), host.actions(Check::Export),
                host.actions(Check::Load), host.actions(Check::Clear));
}

}  // namespace
}  // namespace vexilo
