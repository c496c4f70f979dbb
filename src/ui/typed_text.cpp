/*
 * Reports to an attached host when typed text starts and stops being expected.
 */
#include "ui/typed_text.h"

#include "ui/host_link.h"

namespace vexilo {

TypedTextScope::TypedTextScope() {
    if (hostAttached()) host().expectTypedText(true);
}

TypedTextScope::~TypedTextScope() {
    if (hostAttached()) host().expectTypedText(false);
}

}  // namespace vexilo
