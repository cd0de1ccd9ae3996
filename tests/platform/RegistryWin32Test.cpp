// The Windows registry itself, as the locator reads it: HKEY_LOCAL_MACHINE in
// its 64-bit view. Each test writes keys of its own under a key named after
// the process, in the test run's own Wine prefix, and removes them again.
#include <gtest/gtest.h>

#include <windows.h>

#include <initializer_list>
#include <string>

#include "platform/AnsiText.h"
#include "platform/Registry.h"

namespace zrml::platform {
namespace {

// Gives each test its own key below HKEY_LOCAL_MACHINE\SOFTWARE, a part of the registry that
// 64-bit Windows keeps separately for 32-bit and 64-bit programs. The helpers therefore name the
// view explicitly.
class RegistryWin32 : public ::testing::Test {
protected:
    // The process id keeps test runs that overlap from touching each other's keys.
    void SetUp() override { base_ = "SOFTWARE\\Zorvelt RML Tests\\" + std::to_string(GetCurrentProcessId()); }
    void TearDown() override
    {
        // Tests write to either view, and deleting in one leaves the other as it is, so both are
        // cleared.
        for (const REGSAM view : std::initializer_list<REGSAM>{KEY_WOW64_64KEY, KEY_WOW64_32KEY}) {
            HKEY h = nullptr;
            // The shared parent may be missing in a view that the test never wrote to; that view
            // is then skipped.
            if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Zorvelt RML Tests", 0, KEY_ALL_ACCESS | view,
                              &h) == ERROR_SUCCESS) {
                // Removes only this process's subtree. The parent stays, as another run may be
                // using it.
                RegDeleteTreeA(h, std::to_string(GetCurrentProcessId()).c_str());
                RegCloseKey(h);
            }
        }
    }

    // Writes a value of the given type under base\key in one view.
    void write(const std::string& key, const char* name, DWORD type, const void* data, DWORD size,
               REGSAM view = KEY_WOW64_64KEY)
    {
        HKEY h = nullptr;
        // Creates any missing keys along the path and opens the last one if it already exists, so
        // several values can go under one key.
        ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, (base_ + "\\" + key).c_str(), 0, nullptr, 0,
                                  KEY_WRITE | view, nullptr, &h, nullptr),
                  ERROR_SUCCESS);
        // A null name creates the key without a value.
        if (name) {
            ASSERT_EQ(RegSetValueExA(h, name, 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
        }
        RegCloseKey(h);
    }
    // Writes through the wide call, so letters outside the ANSI code page arrive unchanged.
    void writeText(const std::string& key, const char* name, const std::wstring& text, DWORD type = REG_SZ)
    {
        HKEY h = nullptr;
        ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, (base_ + "\\" + key).c_str(), 0, nullptr, 0,
                                  KEY_WRITE | KEY_WOW64_64KEY, nullptr, &h, nullptr),
                  ERROR_SUCCESS);
        // Widens character by character, which is right for ASCII names only.
        const std::wstring wname(name, name + std::char_traits<char>::length(name));
        // The size is in bytes and includes the closing zero: with two-byte characters, a text of
        // 3 takes (3 + 1) * 2 = 8.
        ASSERT_EQ(RegSetValueExW(h, wname.c_str(), 0, type, reinterpret_cast<const BYTE*>(text.c_str()),
                                 DWORD((text.size() + 1) * sizeof(wchar_t))),
                  ERROR_SUCCESS);
        RegCloseKey(h);
    }
    // The result is relative to HKEY_LOCAL_MACHINE, the form that keyExists and openKeyReadOnly
    // take.
    std::string key(const std::string& leaf) const { return base_ + "\\" + leaf; }

    std::string base_;
};

TEST_F(RegistryWin32, ReadsTextValuesOfThe64BitView)
{
    writeText("plain", "Path", L"C:\\Program Files\\7-Zip\\");
    writeText("non-ASCII", "Path", L"D:\\\u00dcbung\\\u041c\u0438\u0441\u0441\u0438\u044f\\");
    writeText("expandable", "Path", L"%ProgramFiles%\\7-Zip\\", REG_EXPAND_SZ);
    const struct {
        const char* leaf;
        std::string path; // as the program's narrow text (UTF-8)
    } cases[] = {
        {"plain", "C:\\Program Files\\7-Zip\\"},
        {"non-ASCII", "D:\\\xC3\x9C"
                      "bung\\\xD0\x9C\xD0\xB8\xD1\x81\xD1\x81\xD0\xB8\xD1\x8F\\"},
        // Read as stored, not expanded, as a registry object's ReadString does.
        {"expandable", "%ProgramFiles%\\7-Zip\\"},
    };
    const auto registry = openLocalMachineRegistry();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.leaf);
        EXPECT_TRUE(registry->keyExists(key(c.leaf)));
        // Opening the next key on the same registry object replaces the one opened for the case
        // before.
        ASSERT_TRUE(registry->openKeyReadOnly(key(c.leaf)));
        EXPECT_EQ(toAnsi(registry->readString("Path")), c.path);
        EXPECT_EQ(toAnsi(registry->readString("pATH")), c.path); // names match without letter case
    }
}

TEST_F(RegistryWin32, KeyOnlyInThe32BitViewIsNotThere)
{
    const char value[] = "C:\\x86\\7-Zip\\";
    // sizeof counts the closing zero, which REG_SZ data should include.
    write("only32", "Path", REG_SZ, value, sizeof value, KEY_WOW64_32KEY);
    const auto registry = openLocalMachineRegistry();
    // The key does exist, but only in the 32-bit view; finding it here would mean that the wrong
    // view had been opened.
    EXPECT_FALSE(registry->keyExists(key("only32")));
    EXPECT_FALSE(registry->openKeyReadOnly(key("only32")));
}

// Where a 32-bit 7-Zip's set-up writes on 64-bit Windows.
TEST_F(RegistryWin32, The32BitViewSeesItsOwnKeysOnly)
{
    const char value[] = "C:\\Program Files (x86)\\7-Zip\\";
    write("only32", "Path", REG_SZ, value, sizeof value, KEY_WOW64_32KEY);
    writeText("only64", "Path", L"C:\\Program Files\\7-Zip\\");
    const auto registry = openLocalMachineRegistry32();
    // Fatal when there is no registry object, because the lines below use it.
    ASSERT_TRUE(registry);
    EXPECT_TRUE(registry->keyExists(key("only32")));
    ASSERT_TRUE(registry->openKeyReadOnly(key("only32")));
    EXPECT_EQ(toAnsi(registry->readString("Path")), value);
    // The reverse of the test above: a key written to the 64-bit view must not show through here.
    EXPECT_FALSE(registry->keyExists(key("only64")));
    EXPECT_FALSE(registry->openKeyReadOnly(key("only64")));
}

TEST_F(RegistryWin32, MissingPathIsEmptyAndPathThatIsNoTextThrows)
{
    // The key exists but holds only another value, so this checks a missing Path and not a missing
    // key. The size 2 is "x" and its closing zero.
    write("no Path", "Other", REG_SZ, "x", 2);
    const DWORD number = 42;
    write("dword", "Path", REG_DWORD, &number, sizeof number);
    // These bytes would read as "C:" in UTF-16, so the refusal has to come from the value's type,
    // not from its content.
    const unsigned char bytes[] = {'C', 0, ':', 0};
    write("binary", "Path", REG_BINARY, bytes, sizeof bytes);
    const auto registry = openLocalMachineRegistry();

    ASSERT_TRUE(registry->openKeyReadOnly(key("no Path")));
    // An absent value is an empty text, which callers can tell from the exception thrown for a
    // wrong type.
    EXPECT_EQ(registry->readString("Path"), u"");
    for (const char* leaf : {"dword", "binary"}) {
        SCOPED_TRACE(leaf);
        ASSERT_TRUE(registry->openKeyReadOnly(key(leaf)));
        EXPECT_THROW(registry->readString("Path"), RegistryError);
    }
    EXPECT_FALSE(registry->keyExists(key("absent")));
    EXPECT_FALSE(registry->openKeyReadOnly(key("absent")));
    // The "binary" key was open until the failed call above, which must drop it; otherwise later
    // reads would answer from the wrong key.
    EXPECT_THROW(registry->readString("Path"), RegistryError); // the failed open left no key open
}

} // namespace
} // namespace zrml::platform
