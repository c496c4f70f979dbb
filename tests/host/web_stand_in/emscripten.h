// A stand-in for the Emscripten declarations that src/host/web_host.cpp
// uses, so that the web host builds natively for its tests: each function
// the page's script would give becomes a plain declaration, defined by the
// test's own page (web_host_test.cpp).
#pragma once

#define EM_JS(ret, name, params, ...) extern "C" ret name params;
#define EM_ASYNC_JS(ret, name, params, ...) extern "C" ret name params;
#define EMSCRIPTEN_KEEPALIVE

extern "C" double emscripten_get_now();
