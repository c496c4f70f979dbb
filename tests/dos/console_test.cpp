#include "dos/console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#include "dos/temp_dir.h"

namespace vexilo {
namespace {

class ConsoleTest : public testing::TempDirTest {};

TEST_F(ConsoleTest, LinesEndInCrLfAndBypassStdio) {
    std::fflush(stdout);
    int saved = dup(1);
    ASSERT_GE(saved, 0);
    int out = open("out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(out, 0);
    ASSERT_EQ(dup2(out, 1), 1);
    close(out);
    consoleLine("  SEE DOCS!");
    consoleLine();
    // Read before anything flushes stdio: the lines must already be there.
    std::string written = contentOf("out.txt");
    dup2(saved, 1);
    close(saved);
    EXPECT_EQ(written, "  SEE DOCS!\r\n\r\n");
}

}  // namespace
}  // namespace vexilo
