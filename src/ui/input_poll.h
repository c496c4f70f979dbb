// Every keyboard or mouse query passes through pollInput, which decides
// whether the program is waiting (nothing new arrived and the screen is as
// it was at the previous poll: present and block in the host) or busy
// (drawing between polls: take events at most once a millisecond, never block).
#pragma once

namespace vexilo {

void pollInput();
// Forget the previous poll, so the next one is busy (a new host, a test).
void resetInputPoll();

// Whether the mouse cursor is shown; the host composites it at present time.
void setCursorVisible(bool visible);
bool cursorVisible();

}  // namespace vexilo
