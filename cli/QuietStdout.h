#pragma once
// 7-Zip inherits the tool's standard output and fills it with its progress
// report; while an archive is processed, file descriptor 1 points at the null
// device so that standard output carries only the tool's own report. 7-Zip's
// error messages still reach standard error.

namespace zrml::cli {

class QuietStdout {
public:
    QuietStdout();  // flushes the C and C++ streams first
    ~QuietStdout(); // puts the real standard output back
    QuietStdout(const QuietStdout&) = delete;
    QuietStdout& operator=(const QuietStdout&) = delete;

private:
    int saved_ = -1;
#ifdef _WIN32
    void* savedHandle_ = nullptr;
#endif
};

} // namespace zrml::cli
