// What a run of the program finds in its workspace at the start: VEXILO.CFG,
// a work file left behind, and every entry of the icon directory, files
// with their size and CRC-32. A recording carries it, so that its replay
// can refuse a workspace that would make another run.
#pragma once

#include <string>
#include <vector>

namespace vexilo {

// One line per entry ("file NAME SIZE CRC", "dir NAME", "other NAME"), in a
// stable order, for the current directory. An entry that is the same file
// as `excluded` (the recording or the script itself) is left out.
std::vector<std::string> workspaceManifest(const std::string& excluded = {});

// What differs between a manifest and the current directory, one line per
// entry ("missing: ...", "changed: ...", "not in the recording: ..."); empty
// when they agree.
std::vector<std::string> workspaceDifferences(const std::vector<std::string>& manifest,
                                              const std::string& excluded = {});

// CRC-32 as zlib and gzip compute it.
uint32_t crc32Of(const void* data, std::size_t size, uint32_t crc = 0);

}  // namespace vexilo
