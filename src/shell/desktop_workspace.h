// The per-user workspace of a start from the desktop launcher:
// $XDG_DATA_HOME/vexilo (default ~/.local/share/vexilo) with a VEXILO.CFG
// of PATH=ICONS and the demo icon files. Made on first use in a temporary
// directory beside it and renamed into place, so an interrupted first start
// leaves no half-made workspace; an existing one is never overwritten, only
// given a missing VEXILO.CFG or icon directory.
#pragma once

#include <string>

namespace vexilo {

struct WorkspaceResult {
    std::string directory;  // the workspace, ready
    std::string error;      // one line when it could not be made; directory is empty then
};

// xdgDataHome and home as in the environment (null when unset); demoDir
// holds the icon files to copy in (missing: the icon directory starts empty).
WorkspaceResult prepareDesktopWorkspace(const char* xdgDataHome, const char* home, const std::string& demoDir);

}  // namespace vexilo
