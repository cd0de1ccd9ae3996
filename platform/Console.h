#pragma once
// The command-line tool's standard streams.

namespace zrml::platform {

// True when standard error is a terminal that a person watches.
bool standardErrorIsTerminal();

// Standard output passes bytes as they are (Windows would turn each LF into
// CR LF, which breaks a byte-counted report); a no-op on POSIX.
void setBinaryStandardOutput();

// While it lives, standard output points at the null device, for the
// process and for every child it starts (7-Zip fills it with its progress
// report); its error messages still reach standard error.
class NullStdout {
public:
    NullStdout();  // flushes the C and C++ streams first
    ~NullStdout(); // puts the real standard output back
    NullStdout(const NullStdout&) = delete;
    NullStdout& operator=(const NullStdout&) = delete;

private:
    int saved_ = -1;
    void* savedHandle_ = nullptr; // Windows: the process's standard output handle
};

} // namespace zrml::platform
