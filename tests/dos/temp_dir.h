// A fresh temporary directory, made the current one for the test's lifetime.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "support/temp_dir.h"

namespace vexilo::testing {

class TempDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        temp_.emplace("dos");
        dir_ = temp_->path().string();
        inDir_.emplace(temp_->path());
    }
    void TearDown() override {
        inDir_.reset();
        temp_.reset();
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
    std::optional<TempDir> temp_;
    std::optional<ScopedChdir> inDir_;
};

}  // namespace vexilo::testing
