/*
 * Checks that SameFile compares files by what they are, not by how their paths are written, and
 * that it gives false when no file exists at the path, even for two identical paths.
 */
#include "convert/files/FileFacts.h"

#include <gtest/gtest.h>

#include "TestFiles.h"

namespace konwpl {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::WriteBytes;

TEST(FileFactsTest, SameFileSeesThroughWrittenForms) {
    TempDir temp;
    fs::create_directory(temp / "a");
    WriteBytes(temp / "a" / "F", {});
    EXPECT_TRUE(SameFile(temp / "a" / "F", temp / "a" / ".." / "a" / "F"));
    EXPECT_FALSE(SameFile(temp / "a" / "F", temp / "a" / "G"));
    EXPECT_FALSE(SameFile(temp / "a" / "G", temp / "a" / "G"));  // nothing there
}

}  // namespace
}  // namespace konwpl
