/*
 * Checks how a path is cut into folder, name and extension, and how the extension is exchanged.
 */
#include <gtest/gtest.h>

#include "text/Paths.h"

namespace zrml {
namespace {

TEST(Paths, PiecesOfAPath)
{
    struct Case {
        const char* path;
        const char* folder;
        const char* name;
        const char* ext;
    };
    // The folder keeps its last slash, so folder and name joined give the path. The extension
    // starts at the name's last dot; one in a folder does not count.
    const Case cases[] = {
        {"/m/Missions/my_test_mission.miz", "/m/Missions/", "my_test_mission.miz", ".miz"},
        {"/m/MY.MISSION.MIZ", "/m/", "MY.MISSION.MIZ", ".MIZ"},
        {"/m.dir/noext", "/m.dir/", "noext", ""},
        {"bare.miz", "", "bare.miz", ".miz"},
        {"", "", "", ""},
        {"/", "/", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(ExtractFilePath(c.path), c.folder);
        EXPECT_EQ(ExtractFileName(c.path), c.name);
        EXPECT_EQ(ExtractFileExt(c.path), c.ext);
    }
}

TEST(Paths, ChangeFileExtReplacesOrAppends)
{
    // The new extension brings its own dot.
    EXPECT_EQ(ChangeFileExt("/m/MY_MISSION.MIZ", ".20230130_001636"), "/m/MY_MISSION.20230130_001636");
    EXPECT_EQ(ChangeFileExt("/m.d/noext", ".log"), "/m.d/noext.log");
    EXPECT_EQ(ChangeFileExt("", ".log"), ".log");
}

} // namespace
} // namespace zrml
