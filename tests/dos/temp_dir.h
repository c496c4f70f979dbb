// A fresh temporary directory, made the current one for the test's lifetime.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace vexilo::testing {

class TempDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        char cwd[PATH_MAX];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        oldCwd_ = cwd;
        char pattern[] = "/tmp/vexilo-dos-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        ASSERT_EQ(chdir(dir_.c_str()), 0);
    }
    void TearDown() override {
        if (!oldCwd_.empty()) {
            EXPECT_EQ(chdir(oldCwd_.c_str()), 0);
        }
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
    }

    // Absolute host path of a name inside the temporary directory.
    std::string at(const std::string& name) const { return dir_ + "/" + name; }

    static void makeFile(const std::string& path, const std::string& content = "") {
        std::ofstream out(path, std::ios::binary);
        out << content;
        ASSERT_TRUE(out.good()) << path;
    }
    static void makeDir(const std::string& path) { ASSERT_TRUE(std::filesystem::create_directories(path)) << path; }
    static std::string contentOf(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The temporary directory written with backslashes, as a DOS text would.
    std::string dosDir() const {
        std::string s = dir_;
        for (char& c : s)
            if (c == '/') c = '\\';
        return s;
    }

    std::string dir_;

private:
    std::string oldCwd_;
};

}  // namespace vexilo::testing
