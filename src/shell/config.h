// Reading VEXILO.CFG into the icon directory.
#pragma once

#include <cstddef>
#include <string_view>

#include "dos/short_string.h"

namespace vexilo {

// The configuration text taken in pieces, as the file is read: lines end at
// CR, at LF, or at CR LF (one line end), byte 26 ends the text, only the
// first 255 characters of a line count. The last "PATH=" line wins.
class ConfigReader {
public:
    void feed(std::string_view bytes);
    // Feeds what the descriptor gives up to its end or the byte 26, and no
    // further. Returns 0, or the errno of a failed read.
    int readFrom(int fd);
    bool ended() const { return ended_; }
    // The icon directory after the last piece, completed.
    ShortString finish();

private:
    void endLine();

    ShortString line_;
    ShortString path_;
    bool afterCr_ = false;
    bool ended_ = false;  // byte 26 seen
};

// Upper-cases a..z, removes spaces, cuts from the first ';'.
ShortString normaliseConfigLine(std::string_view line);
// Appends '\' and deletes the second backslash of the first doubled pair.
ShortString completeIconDir(ShortString dir);

// The icon directory that the configuration text gives, completed
// (backslash appended, first doubled backslash reduced).
ShortString iconDirFromConfig(std::string_view fileContent);

}  // namespace vexilo
