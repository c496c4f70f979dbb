// The configuration text as bytes: whatever it holds, the icon directory is
// at most 255 characters, has no small letters and ends in a backslash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "shell/config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    vexilo::ShortString dir = vexilo::iconDirFromConfig(text);
    if (dir.size() > 255 || dir.empty() || dir[dir.size() - 1] != '\\') std::abort();
    for (char c : dir.view())
        if (c >= 'a' && c <= 'z') std::abort();

    // Fed in two pieces, the reader must give the same answer.
    vexilo::ConfigReader reader;
    reader.feed(text.substr(0, size / 2));
    reader.feed(text.substr(size / 2));
    if (!(reader.finish() == dir)) std::abort();
    return 0;
}
