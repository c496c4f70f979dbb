/*
 * Keeps one unowned pointer, which attachHost must set before host() dereferences it.
 */
#include "ui/host_link.h"

namespace vexilo {
namespace {
Host* attached = nullptr;
}

void attachHost(Host& h) { attached = &h; }
void detachHost() { attached = nullptr; }
bool hostAttached() { return attached != nullptr; }
Host& host() { return *attached; }

}  // namespace vexilo
