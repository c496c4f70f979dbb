// Any bytes as an icon file: Load adds exactly its whole records after the
// first, each byte for byte and live, and nothing else.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "files/file_commands.h"
#include "files/icon_file.h"
#include "host/script_host.h"
#include "library/icon_record.h"
#include "library/work_file.h"
#include "support/temp_dir.h"
#include "absolute_artifacts.h"
#include "ui/graph/graph.h"
#include "ui/host_link.h"

namespace {

using namespace vexilo;

// A temporary directory for the icon directory and the work file, graphics
// mode on; made once for all inputs and removed at exit. Each input runs with
// it as the current directory and gives the caller's back.
const std::filesystem::path& setUpOnce() {
    static const vexilo::testing::TempDir workspace("fuzz-load");
    static bool done = false;
    if (done) return workspace.path();
    done = true;
    std::string dos;
    for (char c : workspace.path().string()) dos += c == '/' ? '\\' : c;
    iconDir = ShortString(dos + "\\");
    graph::reset();
    int driver = VGA, mode = VGAHi;
    InitGraph(driver, mode, "");
    SetTextStyle(SmallFont, HorizDir, 4);
    return workspace.path();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    vexilo::fuzz::makeArtifactPrefixAbsolute(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const vexilo::testing::ScopedChdir inWorkspace(setUpOnce());
    std::FILE* f = std::fopen("F.ICO", "wb");
    if (!f || (size && std::fwrite(data, 1, size, f) != size) || std::fclose(f) != 0) std::abort();

    createWorkFile();
    ScriptHost host(ScriptHost::Text{"key F.ICO\nkey Enter\n"});
    attachHost(host);
    loadIconFile();
    detachHost();

    const int64_t records = static_cast<int64_t>(size / IconBytes);
    const int64_t expected = records > 1 ? records - 1 : 0;
    if (iconCount() != expected) std::abort();
    if (!host.tones().empty() || host.stepsLeft() != 0) std::abort();
    for (int32_t n = 1; n <= iconCount(); ++n) {
        readIcon(n);
        if (recordBuffer.deleted != 0) std::abort();
        if (std::memcmp(recordBuffer.pixels.bytes.data(), data + static_cast<std::size_t>(n) * IconBytes, IconBytes) != 0)
            std::abort();
    }
    closeWorkFile();
    return 0;
}
