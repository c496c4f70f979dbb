// For targets that change directory while they run: a relative
// -artifact_prefix (libFuzzer's default is the current directory) would put a
// crashing input into the target's own workspace, which is gone by then.
// Called from LLVMFuzzerInitialize, before libFuzzer reads its flags, it
// makes the prefix absolute against the directory the fuzzer started in.
#pragma once

#include <unistd.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace vexilo::fuzz {

inline void makeArtifactPrefixAbsolute(int* argc, char*** argv) {
    static std::vector<std::string> texts;
    static std::vector<char*> args;
    char here[PATH_MAX];
    if (!::getcwd(here, sizeof here)) return;
    const std::string flag = "-artifact_prefix=";
    bool given = false;
    texts.clear();
    for (int i = 0; i < *argc; ++i) {
        std::string arg = (*argv)[i];
        if (arg.rfind(flag, 0) == 0) {
            given = true;
            if (arg.size() == flag.size() || arg[flag.size()] != '/')
                arg = flag + here + "/" + arg.substr(flag.size());
        }
        texts.push_back(arg);
    }
    if (!given) texts.push_back(flag + here + "/");
    args.clear();
    for (std::string& t : texts) args.push_back(t.data());
    args.push_back(nullptr);
    *argc = static_cast<int>(texts.size());
    *argv = args.data();
}

}  // namespace vexilo::fuzz
