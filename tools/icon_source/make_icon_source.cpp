// make-icon-source FILE N NAME OUT.cpp: icon N (from 1) of the icon file
// FILE as the C++ definition of `const uint8_t vexilo::NAME[900]` in OUT.cpp,
// read through the files layer's reader like any icon the program loads.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "dos/runtime_error.h"
#include "files/icon_file_io.h"

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: make-icon-source FILE N NAME OUT.cpp\n");
        return 2;
    }
    const std::string file = argv[1], name = argv[3], out = argv[4];
    // Text without a leading number gives 0, which the range check below refuses.
    const long n = std::strtol(argv[2], nullptr, 10);
    vexilo::IconFileReader reader;
    if (!reader.open(file)) {
        std::fprintf(stderr, "make-icon-source: %s: cannot be opened\n", file.c_str());
        return 1;
    }
    // Compared while still a long: a value too big for int32_t is refused here, before the cast in
    // readIcon's argument could change it.
    if (n < 1 || n > reader.icons()) {
        std::fprintf(stderr, "make-icon-source: %s has no icon %s\n", file.c_str(), argv[2]);
        return 1;
    }
    uint8_t icon[vexilo::IconBytes];
    try {
        reader.readIcon(static_cast<int32_t>(n), icon);
    } catch (const vexilo::RuntimeError& e) {
        std::fprintf(stderr, "make-icon-source: %s: %s\n", file.c_str(), e.place.c_str());
        return 1;
    }
    // The extern declaration is needed: a const array at namespace scope is otherwise local to its
    // own source file, and users of the icon would not link.
    std::string text = "// Icon " + std::to_string(n) + " of " + file + ", made by make-icon-source.\n" +
                       "#include <cstdint>\nnamespace vexilo {\nextern const uint8_t " + name + "[" +
                       std::to_string(vexilo::IconBytes) + "];\nconst uint8_t " + name + "[" +
                       std::to_string(vexilo::IconBytes) + "] = {";
    char hex[8];
    for (uint8_t v : icon) {
        // Five characters and the terminator fit in hex; 65 becomes "0x41,". The comma after the
        // last value is allowed in an initializer.
        std::snprintf(hex, sizeof hex, "0x%02x,", v);
        text += hex;
    }
    text += "};\n}  // namespace vexilo\n";
    FILE* f = std::fopen(out.c_str(), "wb");
    // fclose is checked too, since buffered bytes may reach the disk, and fail, only then.
    if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size() || std::fclose(f) != 0) {
        std::fprintf(stderr, "make-icon-source: %s: cannot be written\n", out.c_str());
        return 1;
    }
    return 0;
}
