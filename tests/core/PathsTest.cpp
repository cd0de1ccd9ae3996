/*
 * Checks by table and by single calls that a path splits into folder, name and extension, that an
 * extension can be replaced or appended, and that UTF-16 text survives a trip through UTF-8.
 */
#include <gtest/gtest.h>

#include "core/Paths.h"
#include "platform/AnsiText.h"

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
    // The folder keeps its closing slash, so folder plus name gives the path back. The extension
    // runs from the name's last dot, so the dot in "/m.dir/noext" yields none.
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
    EXPECT_EQ(ChangeFileExt("/m/MY_MISSION.MIZ", ".20230130_001636"), "/m/MY_MISSION.20230130_001636");
    EXPECT_EQ(ChangeFileExt("/m.d/noext", ".log"), "/m.d/noext.log");
    EXPECT_EQ(ChangeFileExt("", ".log"), ".log");
}

TEST(AnsiText, RoundTripsUtf16ThroughUtf8)
{
    const std::u16string text = u"Kurwach \u041a\u0443\u0440 \U0001F680 plain";
    EXPECT_EQ(platform::fromAnsi(platform::toAnsi(text)), text);
    EXPECT_EQ(platform::toAnsi(u"a\xD800z"), "a?z"); // lone surrogate has no UTF-8 form
    // The byte 0xFF never occurs in UTF-8, so it decodes to U+FFFD.
    EXPECT_EQ(platform::fromAnsi("a\xFFz"), u"a\uFFFDz");
}

} // namespace
} // namespace zrml
