// The one host the program's platform layer talks to.
#pragma once

#include "host/host.h"

namespace vexilo {

void attachHost(Host& host);
void detachHost();
bool hostAttached();
Host& host();  // precondition: hostAttached()

}  // namespace vexilo
