#include <gtest/gtest.h>

#include "platform/AnsiText.h"

namespace zrml {
namespace {

TEST(AnsiText, RoundTripsUtf16ThroughUtf8)
{
    const std::u16string text = u"Kurwach \u041a\u0443\u0440 \U0001F680 plain";
    EXPECT_EQ(platform::fromAnsi(platform::toAnsi(text)), text);
    EXPECT_EQ(platform::toAnsi(u"a\xD800z"), "a?z"); // lone surrogate has no UTF-8 form
    EXPECT_EQ(platform::fromAnsi("a\xFFz"), u"a\uFFFDz");
}

} // namespace
} // namespace zrml
