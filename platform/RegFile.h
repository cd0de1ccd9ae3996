#pragma once
// The Windows registry export format ("Windows Registry Editor Version 5.00",
// or the older "REGEDIT4"), read as the stand-in for the registry where there
// is none. What is understood:
//   [HKEY_LOCAL_MACHINE\Key\Path]     a key (all its parent keys exist too)
//   [-HKEY_LOCAL_MACHINE\Key\Path]    removes a key and its subkeys
//   "name"="text"  @="text"           text values; escapes \\ and \" only
//   "name"=-                          removes a value
//   "name"=dword:0000002a, =hex:.., =hex(N):..   typed values; hex(1) and
//       hex(2) (UTF-16LE text) read as texts, all others are not texts
//   ; comments, blank lines, lines continued by a trailing backslash
// The file is UTF-8 (with or without mark) or UTF-16LE with its mark. A file
// with anything else in it is rejected as a whole.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Registry.h"

namespace zrml::platform {

struct RegValue {
    bool isText = false;
    std::u16string text;
};

struct RegHive {
    // Full key paths ("hkey_local_machine\\software\\7-zip") and value names,
    // both lower-cased; a value's original name is not kept.
    std::map<std::string, std::map<std::string, RegValue>> keys;
};

std::optional<RegHive> parseRegFile(std::string_view bytes);

// A reader over the file's HKEY_LOCAL_MACHINE; a missing or malformed file
// gives a reader without keys.
std::unique_ptr<RegistryReader> openRegistryFile(const std::string& path);

} // namespace zrml::platform
