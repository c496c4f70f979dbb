// Save of a 10 000-icon library (and of 100 000 against it), Load of a
// 10 000-icon file and the file list of a directory of 2 000 names. Save and
// Load are timed against a plain move of the same bytes (one read, one write
// per file) in the same iteration; the counters give both and their ratio.
// The argument picks the file system of the temporary directory: 0 = /tmp,
// 1 = /dev/shm, because Save flushes its files and that cost depends on it.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "files/file_commands.h"
#include "files/file_list.h"
#include "dos/safe_file.h"
#include "files/icon_file.h"
#include "host/host.h"
#include "library/icon_record.h"
#include "library/work_file.h"
#include "support/temp_dir.h"
#include "ui/graph/graph.h"
#include "ui/host_link.h"

namespace {

using namespace vexilo;
using Clock = std::chrono::steady_clock;

constexpr int32_t LibraryIcons = 10000;

// Types the queued keys at the first wait; no display, no clock to speak of.
class FeedHost : public Host {
public:
    std::string pending;
    uint64_t clock = 0;

    bool pointerAvailable() override { return true; }
    void openDisplay() override {}
    void closeDisplay() override {}
    void pump() override { feed(); }
    void wait(const Frame&, int) override {
        if (pending.empty()) throw HostClosed();
        feed();
    }
    void delay(const Frame&, int ms) override { clock += static_cast<uint64_t>(ms); }
    uint64_t nowMs() override { return clock; }
    void warpPointer(uint16_t, uint16_t) override {}
    void tone(unsigned) override {}
    void silence() override {}

private:
    void feed() {
        for (char c : pending) input_.applyKey(static_cast<uint8_t>(c));
        pending.clear();
    }
};

// A fresh directory under base, made the current one, with the graphics
// library up and the host attached. Removed with everything in it.
class Workspace {
public:
    explicit Workspace(int64_t fs)
        : temp_("bench", fs == 1 ? "/dev/shm" : "/tmp"), inDir_(temp_.path()), dir_(temp_.path().string()) {
        // DOS form of the directory; components match without regard to case.
        std::string dos;
        for (char c : dir_) dos += c == '/' ? '\\' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        iconDir = ShortString(dos + "\\");
        attachHost(host);
        int driver = VGA, mode = VGAHi;
        InitGraph(driver, mode, "");
        SetTextStyle(SmallFont, HorizDir, 4);
        createWorkFile();
    }
    ~Workspace() {
        closeWorkFile();
        CloseGraph();
        detachHost();
    }
    const std::string& dir() const { return dir_; }
    FeedHost host;

private:
    vexilo::testing::TempDir temp_;
    vexilo::testing::ScopedChdir inDir_;
    std::string dir_;
};

void fillLibrary(int32_t icons) {
    for (int32_t n = 1; n <= icons; ++n) {
        for (int i = 0; i < IconBytes; ++i) recordBuffer.pixels.bytes[i] = static_cast<uint8_t>((n + i) % 17);
        recordBuffer.deleted = 0;
        appendIcon();
    }
}

std::vector<uint8_t> slurp(const std::string& path) {
    std::vector<uint8_t> bytes;
    int fd = open(path.c_str(), O_RDONLY);
    struct stat st {};
    fstat(fd, &st);
    bytes.resize(static_cast<std::size_t>(st.st_size));
    if (pread(fd, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size())) std::abort();
    close(fd);
    return bytes;
}

void spill(const std::string& path, const uint8_t* data, std::size_t size) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (write(fd, data, size) != static_cast<ssize_t>(size)) std::abort();
    close(fd);
}

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

double cpuSeconds() {
    struct rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

void report(benchmark::State& state, double programSeconds, double plainSeconds) {
    double n = static_cast<double>(state.iterations());
    state.counters["program_ms"] = programSeconds / n * 1e3;
    state.counters["plain_ms"] = plainSeconds / n * 1e3;
    state.counters["ratio"] = programSeconds / plainSeconds;
    state.counters["within_goal"] = programSeconds / n <= 0.050 && programSeconds <= 3 * plainSeconds;
}

// One Save of a library of `icons` live icons in a fresh workspace, and the
// same bytes written plainly beside it: the work file read in one go, then
// the same files of the same sizes written with one write each.
struct SaveFigures {
    double wall = 0, cpu = 0;  // of Save
    double plain = 0;          // the plain write alone
    double plainFlush = 0;     // the plain write and one flush of the file system (syncfs)
    double plainEach = 0;      // the plain write and one fdatasync per file
    int files = 0;
};

SaveFigures saveOnce(int64_t fs, int32_t icons) {
    Workspace ws(fs);
    fillLibrary(icons);
    SaveFigures f;
    ws.host.pending = "LIB\r";
    double c0 = cpuSeconds();
    auto t0 = Clock::now();
    saveLibrary();
    auto t1 = Clock::now();
    f.cpu = cpuSeconds() - c0;
    f.wall = seconds(t0, t1);

    // New files each pass, as Save's were.
    std::vector<uint8_t> file(61 * IconBytes);
    for (int pass = 0; pass < 3; ++pass) {
        const std::string plain = ws.dir() + "/plain" + std::to_string(pass);
        std::filesystem::create_directory(plain);
        auto p0 = Clock::now();
        std::vector<uint8_t> work = slurp(workFileName);
        std::vector<std::string> names;
        int32_t left = icons;
        for (int32_t inFile = 59; left > 0 || names.empty(); inFile = 60) {
            int32_t count = left < inFile ? left : inFile;
            std::size_t bytes = static_cast<std::size_t>(count + 1) * IconBytes;
            for (std::size_t r = 0; r < static_cast<std::size_t>(count + 1); ++r)
                std::copy_n(work.data() + r * IconRecordBytes, IconBytes, file.data() + r * IconBytes);
            names.push_back(plain + "/" + std::to_string(names.size() + 1));
            spill(names.back(), file.data(), bytes);
            left -= count;
        }
        if (pass == 1) {
            int dir = open(plain.c_str(), O_RDONLY | O_DIRECTORY);
            syncfs(dir);
            close(dir);
        } else if (pass == 2) {
            for (const std::string& name : names) {
                int fd = open(name.c_str(), O_RDONLY);
                fdatasync(fd);
                close(fd);
            }
        }
        (pass == 0 ? f.plain : pass == 1 ? f.plainFlush : f.plainEach) = seconds(p0, Clock::now());
        f.files = static_cast<int>(names.size());
    }
    const std::string last = ws.dir() + "/LI" + std::to_string(f.files) + ".ico";
    if (!std::filesystem::exists(last) || std::filesystem::exists(ws.dir() + "/LI" + std::to_string(f.files + 1) + ".ico"))
        f.files = -1;
    return f;
}

// Save of 10 000 icons (167 files: 59 + 166 x 60) against the same bytes
// written plainly and flushed, in the same iteration. Goal: within 3x.
void BM_SaveLibrary(benchmark::State& state) {
    SaveFigures sum;
    for (auto _ : state) {
        SaveFigures f = saveOnce(state.range(0), LibraryIcons);
        if (f.files < 0) state.SkipWithError("Save did not write the expected files");
        sum.wall += f.wall;
        sum.cpu += f.cpu;
        sum.plain += f.plain;
        sum.plainFlush += f.plainFlush;
        sum.plainEach += f.plainEach;
        sum.files = f.files;
        state.SetIterationTime(f.wall);
    }
    double n = static_cast<double>(state.iterations());
    state.counters["files"] = sum.files;
    state.counters["program_ms"] = sum.wall / n * 1e3;
    state.counters["cpu_ms"] = sum.cpu / n * 1e3;
    state.counters["plain_ms"] = sum.plain / n * 1e3;
    state.counters["plain_flush_ms"] = sum.plainFlush / n * 1e3;
    state.counters["plain_fdatasync_each_ms"] = sum.plainEach / n * 1e3;
    // The baseline is the cheaper of the two ways to flush the plain files:
    // one syncfs flushes whatever else the file system holds too, which on a
    // shared disk can cost seconds.
    const double baseline = std::min(sum.plainFlush, sum.plainEach);
    state.counters["ratio"] = sum.wall / baseline;
    state.counters["within_goal"] = sum.wall <= 3 * baseline;
}
BENCHMARK(BM_SaveLibrary)->ArgName("shm")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// Save of 100 000 icons against Save of 10 000 in the same iteration, wall
// and CPU time. Goal: within 11x, i.e. linear.
void BM_SaveScaling(benchmark::State& state) {
    double wall10 = 0, wall100 = 0, cpu10 = 0, cpu100 = 0;
    for (auto _ : state) {
        SaveFigures small = saveOnce(state.range(0), LibraryIcons);
        SaveFigures large = saveOnce(state.range(0), 10 * LibraryIcons);
        if (small.files < 0 || large.files < 0) state.SkipWithError("Save did not write the expected files");
        wall10 += small.wall;
        wall100 += large.wall;
        cpu10 += small.cpu;
        cpu100 += large.cpu;
        state.SetIterationTime(large.wall);
    }
    double n = static_cast<double>(state.iterations());
    state.counters["save10k_ms"] = wall10 / n * 1e3;
    state.counters["save100k_ms"] = wall100 / n * 1e3;
    state.counters["cpu10k_ms"] = cpu10 / n * 1e3;
    state.counters["cpu100k_ms"] = cpu100 / n * 1e3;
    state.counters["wall_ratio"] = wall100 / wall10;
    state.counters["cpu_ratio"] = cpu100 / cpu10;
    state.counters["within_goal"] = wall100 <= 11 * wall10 && cpu100 <= 11 * cpu10;
}
BENCHMARK(BM_SaveScaling)->ArgName("shm")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The disk quiet before a timed step: whatever earlier steps left dirty is
// written (syncfs) and, on a block device, the requests under way are done,
// the discards of removed files among them, which would otherwise go on
// beside the next step.
void settle(const std::string& dir) {
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    syncfs(fd);
    struct stat st {};
    fstat(fd, &st);
    close(fd);
    if (major(st.st_dev) == 0) return;  // tmpfs and the like: no device
    const std::string inflight =
        "/sys/dev/block/" + std::to_string(major(st.st_dev)) + ":" + std::to_string(minor(st.st_dev)) + "/inflight";
    auto busy = [&] {
        FILE* f = std::fopen(inflight.c_str(), "r");
        if (!f) return false;
        long reads = 0, writes = 0;
        const bool read = std::fscanf(f, "%ld %ld", &reads, &writes) == 2;
        std::fclose(f);
        return read && reads + writes > 0;
    };
    // Quiet for 5 ms in a row, for at most half a second.
    for (int quiet = 0, waited = 0; quiet < 5 && waited < 500; ++waited) {
        quiet = busy() ? 0 : quiet + 1;
        usleep(1000);
    }
}

// One copy of the bytes a Save of `icons` writes, into one file, and one
// fdatasync of it: the floor a Save is measured against.
double copyAndFlushOnce(const std::string& dir, int32_t icons) {
    const int32_t files = icons < 59 ? 1 : 1 + (icons - 59 + 59) / 60;
    std::vector<uint8_t> bytes(static_cast<std::size_t>(icons + files) * IconBytes, 3);
    const std::string name = dir + "/copy";
    settle(dir);
    auto t0 = Clock::now();
    int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::abort();
    fdatasync(fd);
    close(fd);
    return seconds(t0, Clock::now());
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// Rounds of the thread sweep: VEXILO_SAVE_ROUNDS, else 3 (enough for the
// benchmarks stage of scripts/test; the figures quoted take 9).
int saveRounds() {
    const char* rounds = std::getenv("VEXILO_SAVE_ROUNDS");
    const int n = rounds ? std::atoi(rounds) : 0;
    return n > 0 ? n : 3;
}

// Save of 10 000 and 100 000 icons on ext4 (/tmp) and tmpfs (/dev/shm) with
// the flushes from 1 to 64 threads and the files written from 0 (the caller)
// to 4, against one copy of the same bytes and one fdatasync in the same
// round. The library is made once; each round removes what the one before
// wrote, lets the disk settle, then times Save and the copy in turn, the
// first of the two changing from round to round. The figures are medians
// of the rounds, the ratio the median of each round's own. Goal at 100 000
// icons: ratio within 2.
void BM_SaveThreads(benchmark::State& state) {
    const int64_t fs = state.range(0);
    const int32_t icons = static_cast<int32_t>(state.range(1));
    const unsigned flushBefore = flushThreads(), writeBefore = writeThreads();
    setFlushThreads(static_cast<unsigned>(state.range(2)));
    setWriteThreads(static_cast<unsigned>(state.range(3)));
    Workspace ws(fs);
    fillLibrary(icons);
    std::vector<double> saves, copies, ratios;
    for (auto _ : state) {
        for (const auto& e : std::filesystem::directory_iterator(ws.dir()))
            if (e.path().filename().string().starts_with("LI")) std::filesystem::remove(e.path());
        const bool copyFirst = saves.size() % 2 == 1;
        double copy = copyFirst ? copyAndFlushOnce(ws.dir(), icons) : 0;
        ws.host.pending = "LIB\r";
        settle(ws.dir());
        auto t0 = Clock::now();
        saveLibrary();
        const double save = seconds(t0, Clock::now());
        if (!copyFirst) copy = copyAndFlushOnce(ws.dir(), icons);
        std::filesystem::remove(ws.dir() + "/copy");
        saves.push_back(save);
        copies.push_back(copy);
        ratios.push_back(save / copy);
        state.SetIterationTime(save);
    }
    setFlushThreads(flushBefore);
    setWriteThreads(writeBefore);
    const int32_t files = 1 + (icons - 59 + 59) / 60;
    if (!std::filesystem::exists(ws.dir() + "/LI" + std::to_string(files) + ".ico"))
        state.SkipWithError("Save did not write the expected files");
    state.counters["save_ms"] = median(saves) * 1e3;
    state.counters["copy_flush_ms"] = median(copies) * 1e3;
    state.counters["ratio"] = median(ratios);
    state.counters["ratio_max"] = *std::max_element(ratios.begin(), ratios.end());
}

void saveThreadArgs(benchmark::internal::Benchmark* b) {
    b->ArgNames({"shm", "icons", "flush", "write"});
    for (int64_t fs : {0, 1})
        for (int64_t icons : {10000, 100000}) {
            for (int64_t flush : {1, 4, 8, 16, 32, 64}) b->Args({fs, icons, flush, 2});
            for (int64_t write : {0, 1, 4}) b->Args({fs, icons, 16, write});
        }
    b->Iterations(saveRounds());
}
BENCHMARK(BM_SaveThreads)->Apply(saveThreadArgs)->UseManualTime()->Unit(benchmark::kMillisecond);

// The baseline: the icon file read in one go, its records written to a new
// work file in one write.
void BM_LoadIconFile(benchmark::State& state) {
    Workspace ws(state.range(0));
    {
        std::vector<uint8_t> bytes(static_cast<std::size_t>(LibraryIcons + 1) * IconBytes);
        for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i % 17);
        spill(ws.dir() + "/BIG.ICO", bytes.data(), bytes.size());
    }
    std::vector<uint8_t> work(static_cast<std::size_t>(LibraryIcons) * IconRecordBytes);
    double program = 0, plain = 0;
    for (auto _ : state) {
        closeWorkFile();
        createWorkFile();
        ws.host.pending = "BIG.ICO\r";
        auto t0 = Clock::now();
        loadIconFile();
        auto t1 = Clock::now();
        std::vector<uint8_t> file = slurp(ws.dir() + "/BIG.ICO");
        for (std::size_t r = 0; r < static_cast<std::size_t>(LibraryIcons); ++r) {
            std::copy_n(file.data() + (r + 1) * IconBytes, IconBytes, work.data() + r * IconRecordBytes);
            work[r * IconRecordBytes + IconBytes] = 0;
        }
        spill(ws.dir() + "/plain.work", work.data(), work.size());
        auto t2 = Clock::now();
        program += seconds(t0, t1);
        plain += seconds(t1, t2);
        state.SetIterationTime(seconds(t0, t1));
    }
    if (iconCount() != LibraryIcons) state.SkipWithError("Load did not add the file's icons");
    report(state, program, plain);
}
BENCHMARK(BM_LoadIconFile)->ArgName("shm")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// What the work file alone costs Save and Load: its 10 000 records read one
// by one (readIcon, the count asked before each) and appended one by one.
void BM_WorkFileReads(benchmark::State& state) {
    Workspace ws(state.range(0));
    fillLibrary(LibraryIcons);
    for (auto _ : state)
        for (int32_t n = 1; n <= iconCount(); ++n) readIcon(n);
}
BENCHMARK(BM_WorkFileReads)->ArgName("shm")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_WorkFileAppends(benchmark::State& state) {
    Workspace ws(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        closeWorkFile();
        createWorkFile();
        state.ResumeTiming();
        for (int32_t n = 1; n <= LibraryIcons; ++n) appendIcon();
    }
}
BENCHMARK(BM_WorkFileAppends)->ArgName("shm")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// 2 000 names: 400 lines, most of them below the screen and beeping (the
// bench host lets the beeps' delays pass at once).
void BM_FileList(benchmark::State& state) {
    Workspace ws(state.range(0));
    for (int i = 0; i < 2000; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/ICON%04d.ICO", i);
        spill(ws.dir() + name, nullptr, 0);
    }
    int y = 0;
    for (auto _ : state) {
        y = drawFileList(1);
        benchmark::DoNotOptimize(y);
    }
    if (y != 399 * 10) state.SkipWithError("the list did not reach its last line");
}
BENCHMARK(BM_FileList)->ArgName("shm")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
