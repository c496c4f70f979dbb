// While the program waits for typed text (a name at the prompt line), the
// host is told so, so that a touch screen can offer its keyboard.
#pragma once

namespace vexilo {

// Tells the host for as long as it lives; a prompt left by a close request
// (an exception) ends it all the same.
class TypedTextScope {
public:
    TypedTextScope();
    ~TypedTextScope();
    TypedTextScope(const TypedTextScope&) = delete;
    TypedTextScope& operator=(const TypedTextScope&) = delete;
};

}  // namespace vexilo
