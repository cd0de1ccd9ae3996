/*
 * Lets the tests play 7-Zip with small programs, which take its place through a quoted command,
 * and read a file's mode back.
 */
#include "tests/sevenzip/StandIns.h"

#include <sys/stat.h>

namespace zrml::test {

const char* const kAnswersChecks = "checks\n";

#ifndef _WIN32
// $1 is 7-Zip's command letter. Listing and test exit here; another letter passes esac and reaches
// the steps appended after it.
const char* const kAnswersShellChecks = "case \"$1\" in\n"
                                        "l) printf -- '----------\\nPath = mission\\nFolder = -\\nSize = "
                                        "%s\\n\\n' \"$(wc -c < mission)\"; exit 0;;\n"
                                        "t) exit 0;;\n"
                                        "esac\n";

std::string writeScript(const TempDir& dir, const std::string& name, const std::string& body)
{
    const auto path = dir.file(name);
    writeBytes(path, "#!/bin/sh\n" + body + "\n");
    fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
    return path;
}
#endif

std::string quotedExe(const std::string& program)
{
    return "\"" + program + "\"";
}

unsigned modeBits(const std::string& path)
{
    struct stat st {};
    stat(path.c_str(), &st);
    // The mask drops the file type: 0100640 becomes 0640.
    return st.st_mode & 0777;
}

} // namespace zrml::test
