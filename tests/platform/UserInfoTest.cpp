#include <gtest/gtest.h>

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

#include "platform/UserInfo.h"

namespace zrml::platform {
namespace {

TEST(UserInfo, UserNameComesFromTheAccountNotTheEnvironment)
{
    const passwd* account = getpwuid(geteuid());
    if (!account)
        GTEST_SKIP() << "this account has no entry in the account database";
    setenv("USER", "someone-else", 1);
    setenv("LOGNAME", "someone-else", 1);
    EXPECT_EQ(localUserName(), account->pw_name);
}

TEST(UserInfo, ComputerNameIsTheHostName)
{
    char name[300] = {};
    ASSERT_EQ(gethostname(name, sizeof name - 1), 0);
    EXPECT_EQ(localComputerName(), name);
}

TEST(UserInfo, NameMustFitTheBufferWithItsNul)
{
    EXPECT_EQ(nameInBuffer(std::string(255, 'a')), std::string(255, 'a'));
    EXPECT_EQ(nameInBuffer(std::string(256, 'a')), "");
    EXPECT_EQ(nameInBuffer(std::string("pilot\0rest", 10)), "pilot");
    EXPECT_EQ(nameInBuffer("", 1), "");
    EXPECT_EQ(nameInBuffer("ab", 2), "");
}

} // namespace
} // namespace zrml::platform
