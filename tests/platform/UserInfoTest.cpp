/*
 * Checks that the user and computer names come from the system, and that a name is cut or refused
 * by the rules of a fixed buffer. The user name tests put a false name in the environment and
 * expect the account's name all the same.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#ifdef _WIN32
#include <windows.h>
#else
#include <pwd.h>
#include <unistd.h>
#endif

#include "platform/UserInfo.h"

namespace zrml::platform {
namespace {

#ifdef _WIN32
// The Windows twins: the names come from the system calls, which the
// environment's USERNAME and COMPUTERNAME only mirror.
TEST(UserInfo, UserNameComesFromTheAccountNotTheEnvironment)
{
    const char* env = std::getenv("USERNAME");
    ASSERT_TRUE(env);
    // Copied before the variable changes, since getenv's pointer may not outlive that.
    const std::string own = env;
    ASSERT_FALSE(own.empty());
    SetEnvironmentVariableA("USERNAME", "someone-else");
    _putenv("USERNAME=someone-else");
    EXPECT_EQ(localUserName(), own);
    SetEnvironmentVariableA("USERNAME", own.c_str());
    _putenv(("USERNAME=" + own).c_str());
}

TEST(UserInfo, ComputerNameIsTheSystemsName)
{
    const char* env = std::getenv("COMPUTERNAME");
    ASSERT_TRUE(env);
    EXPECT_EQ(localComputerName(), env);
}
#else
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
    // Zero-filled and passed one byte short, so the name ends in a NUL even if cut.
    char name[300] = {};
    ASSERT_EQ(gethostname(name, sizeof name - 1), 0);
    EXPECT_EQ(localComputerName(), name);
}
#endif

TEST(UserInfo, NameMustFitTheBufferWithItsNul)
{
    // 255 characters and the NUL fill 256 bytes; one more gives an empty name, not a shortened
    // one.
    EXPECT_EQ(nameInBuffer(std::string(255, 'a')), std::string(255, 'a'));
    EXPECT_EQ(nameInBuffer(std::string(256, 'a')), "");
    EXPECT_EQ(nameInBuffer(std::string("pilot\0rest", 10)), "pilot");
    EXPECT_EQ(nameInBuffer("", 1), "");
    EXPECT_EQ(nameInBuffer("ab", 2), "");
}

} // namespace
} // namespace zrml::platform
