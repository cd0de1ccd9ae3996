#pragma once
// The engine's narrow (UTF-8) paths as the wide calls of Windows take them,
// and the system's busy files waited for.
#include <string>

namespace zrml::platform {

// path in UTF-16 for the ...W calls, in the "\\?\" form where it is too long for
// the plain one (see windowsWidePath in text/Paths.h).
std::wstring widePath(const std::string& path);

// A name the system gave in UTF-16, as UTF-8 (a lone surrogate becomes '?').
std::string narrowName(const wchar_t* name);

// Whether a Windows error code says that another program holds the file for
// a moment (a virus scanner, the search indexer, a sync client): a sharing or
// a lock violation.
bool isBusyFileError(unsigned long code);

// Runs attempt() until it succeeds or fails for another reason than a busy
// file, for about two seconds in all, with a growing pause (10 ms doubling up
// to 250 ms). attempt() gives a Windows error code, 0 for success; the last
// code is given back.
template <typename Attempt> unsigned long retryWhileBusy(Attempt attempt);

void pauseForBusyFile(int round);   // the pause before attempt round + 1
constexpr int kBusyFileRounds = 13; // 10+20+40+80+160+250*8 ms: about 2.3 s

template <typename Attempt> unsigned long retryWhileBusy(Attempt attempt)
{
    unsigned long code = attempt();
    for (int round = 0; code != 0 && isBusyFileError(code) && round < kBusyFileRounds; ++round) {
        pauseForBusyFile(round);
        code = attempt();
    }
    return code;
}

} // namespace zrml::platform
