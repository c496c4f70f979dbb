// layer-check ROOT [STAMP]: the layer rule on the tree at ROOT; each
// violation is a line on stderr and the status is 1. With none, STAMP (when
// given) is written, so that the build runs the check again only when a
// source or the table changes.
#include <cstdio>
#include <fstream>

#include "layer_rules.h"

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: layer-check ROOT [STAMP]\n");
        return 2;
    }
    const auto violations = layer_rules::check(argv[1]);
    for (const auto& v : violations) std::fprintf(stderr, "%s\n", layer_rules::describe(v).c_str());
    if (!violations.empty()) {
        std::fprintf(stderr, "layer-check: %zu include(s) break the layer rule of docs/ARCHITECTURE.md\n",
                     violations.size());
        return 1;
    }
    if (argc == 3) std::ofstream{argv[2]} << "layer rule held\n";
    return 0;
}
