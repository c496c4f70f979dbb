/*
 * Passes a window title to the host, or drops it when none is attached.
 */
#include "ui/window_title.h"

#include "ui/host_link.h"

namespace vexilo {

void setWindowTitle(std::string_view title) {
    if (hostAttached()) host().setTitle(title);
}

}  // namespace vexilo
