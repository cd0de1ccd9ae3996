#pragma once
// Read-only access to the machine's registry hive HKEY_LOCAL_MACHINE, in its
// 64-bit view, in the manner of a registry object opened with KEY_READ |
// KEY_WOW64_64KEY; on Windows also in its 32-bit view (KEY_WOW64_32KEY), where
// 32-bit programs such as a 32-bit 7-Zip's set-up write. Key paths are relative to the hive
// ("SOFTWARE\\7-Zip") and compared without letter case, as the registry does.
//
// Linux has no registry: there the hive is a text file in the Windows `.reg`
// export format (see RegFile.h): the user's own (userRegistryFile) when it
// exists, else the machine's at kRegistryFile, written by the set-up.
#include <memory>
#include <stdexcept>
#include <string>

namespace zrml::platform {

// A registry call failed, or a value is not a text.
class RegistryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class RegistryReader {
public:
    virtual ~RegistryReader() = default;
    virtual bool keyExists(const std::string& key) = 0;
    // Opens the key for the reads that follow; false when it cannot be opened.
    virtual bool openKeyReadOnly(const std::string& key) = 0;
    // The text value of the open key: empty when there is no such value.
    // Throws RegistryError for a value that is not a text, or with no key open.
    virtual std::u16string readString(const std::string& name) = 0;
    // The file the hive was read from, for messages; empty for a real registry.
    virtual std::string source() const { return {}; }
};

#ifndef _WIN32
inline constexpr const char* kRegistryFile = "/etc/zorvelt-rml/registry.reg";
// $XDG_CONFIG_HOME/zorvelt-rml/registry.reg (an absolute XDG_CONFIG_HOME), else
// $HOME/.config/zorvelt-rml/registry.reg; empty when neither is set.
std::string userRegistryFile();
// The user's file when it exists, else kRegistryFile.
std::string registryFileInUse();
#endif

// The machine's HKEY_LOCAL_MACHINE. Never fails: a hive that cannot be read
// answers as one without keys.
std::unique_ptr<RegistryReader> openLocalMachineRegistry();

// The same hive in its 32-bit view, or null where there is no such view: the
// registry file of Linux is one view, the 64-bit one.
std::unique_ptr<RegistryReader> openLocalMachineRegistry32();

} // namespace zrml::platform
