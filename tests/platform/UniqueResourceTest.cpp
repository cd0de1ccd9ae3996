#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "platform/UniqueResource.h"

namespace zrml::platform {
namespace {

// Handles are numbers; 0 and -1 both hold nothing, as null and
// INVALID_HANDLE_VALUE do on Windows. Every free is noted.
std::vector<int> g_freed;

struct CountedTraits {
    using Handle = int;
    static int none() { return 0; }
    static bool holds(int h) { return h != 0 && h != -1; }
    static void free(int h) { g_freed.push_back(h); }
};
using Owner = UniqueResource<CountedTraits>;

TEST(UniqueResource, FreesEachResourceOnceWhereverItsOwnershipEnds)
{
    g_freed.clear();
    {
        Owner a(1);
        Owner b(std::move(a)); // handed on, not freed
        EXPECT_FALSE(a.valid());
        EXPECT_EQ(b.get(), 1);
        Owner c(2);
        c = std::move(b); // 2 is freed, 1 changes owner
        EXPECT_EQ(g_freed, (std::vector<int>{2}));
        c.reset(3); // 1 is freed
        Owner d(4);
        EXPECT_EQ(d.release(), 4); // given up: never freed here
        Owner e(-1);               // "no resource" is held as none
        EXPECT_FALSE(e.valid());
        EXPECT_EQ(e.get(), 0);
        e.reset(-1);
    }
    EXPECT_EQ(g_freed, (std::vector<int>{2, 1, 3}));
}

TEST(UniqueResource, ScopeExitRunsWhenTheScopeIsLeftByAnException)
{
    int calls = 0;
    try {
        const ScopeExit undo([&calls] { ++calls; });
        throw std::runtime_error("out");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(calls, 1);
}

} // namespace
} // namespace zrml::platform
