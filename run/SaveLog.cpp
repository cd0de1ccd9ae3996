#include "run/SaveLog.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "text/Paths.h"

namespace zrml {

void writeLogFile(const std::string& fileName, const std::vector<std::string>& lines)
{
    std::string bytes;
    for (const std::string& line : lines) {
        bytes += line;
        bytes += "\r\n";
    }
    std::FILE* file = openFile(fileName, "wb");
    if (!file)
        throw std::runtime_error("Cannot create file \"" + fileName + "\". " + std::strerror(errno));
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const int writeError = errno;
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed)
        throw std::runtime_error("Cannot write file \"" + fileName + "\". " +
                                 std::strerror(written ? errno : writeError));
}

void SaveLog(const RunState& state, RunHost& host, const std::function<std::vector<std::string>()>& logLines)
{
    const std::string fileName = ChangeFileExt(state.mizPath, ".log");
    const std::string message = "Log saved to '" + fileName + "'.";
    host.addLogLine(message);
    host.addLogLine("");
    host.setCurrentLogLine(host.logLineCount() - 1);
    writeLogFile(fileName, logLines());
    host.showMessage(message);
}

} // namespace zrml
