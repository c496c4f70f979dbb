#include "shell/config.h"

#include <unistd.h>

#include <cerrno>

namespace vexilo {

namespace {
constexpr char Cr = 13;
constexpr char Lf = 10;
constexpr char EndOfFile = 26;
constexpr std::string_view PathKey = "PATH=";
}  // namespace

ShortString normaliseConfigLine(std::string_view line) {
    ShortString out;
    for (char c : line) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c == ' ') continue;
        if (c == ';') break;  // nothing after the first semicolon survives
        out.push_back(c);
    }
    return out;
}

ShortString completeIconDir(ShortString dir) {
    dir.push_back('\\');
    std::string_view v = dir.view();
    std::size_t pair = v.find("\\\\");
    if (pair == std::string_view::npos) return dir;
    ShortString out(v.substr(0, pair + 1));
    out.append(v.substr(pair + 2));
    return out;
}

void ConfigReader::endLine() {
    ShortString normal = normaliseConfigLine(line_);
    if (normal.view().starts_with(PathKey)) path_.assign(normal.view().substr(PathKey.size()));
    line_.assign({});
}

void ConfigReader::feed(std::string_view bytes) {
    for (char c : bytes) {
        if (ended_) return;
        if (c == EndOfFile) {
            ended_ = true;
            return;
        }
        bool lfOfLineEnd = afterCr_ && c == Lf;
        afterCr_ = false;
        if (lfOfLineEnd) continue;
        // A lone LF ends a line too, so that a file from a Linux editor
        // reads as its lines rather than as one.
        if (c == Cr || c == Lf) {
            endLine();
            afterCr_ = c == Cr;
            continue;
        }
        // A full line drops the rest up to its end, as a 255-character read does.
        line_.push_back(c);
    }
}

int ConfigReader::readFrom(int fd) {
    char chunk[512];
    while (!ended_) {
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) break;
        feed(std::string_view(chunk, static_cast<std::size_t>(n)));
    }
    return 0;
}

ShortString ConfigReader::finish() {
    // A last line without a line end counts like any other; an empty one has no effect.
    if (!line_.empty()) endLine();
    return completeIconDir(path_);
}

ShortString iconDirFromConfig(std::string_view fileContent) {
    ConfigReader reader;
    reader.feed(fileContent);
    return reader.finish();
}

}  // namespace vexilo
