// What a call threw as a runtime error, for tests of the reports a failed
// file operation makes.
#pragma once

#include <gtest/gtest.h>

#include "dos/runtime_error.h"

namespace vexilo::test {

// Runs f, which must throw RuntimeError, and returns what it threw.
template <class F>
RuntimeError thrownBy(F f) {
    try {
        f();
    } catch (const RuntimeError& e) {
        return e;
    }
    ADD_FAILURE() << "no RuntimeError thrown";
    return {0, ""};
}

}  // namespace vexilo::test
