#pragma once
// The 7-Zip path as the run's engine: ExtractMission's extraction, and an
// update in which 7-Zip puts the saved file `mission` into the archive's
// copy, checked through 7-Zip's listing and test (ArchiveCheck).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sevenzip/ArchiveCheck.h"
#include "work/Engine.h"

namespace zrml {

class SevenZipEngine : public Engine {
public:
    ExtractionResult extractMission(RunState& state, RunHost& host, const std::string& archivePath) override;
    // 7-Zip's update of the copy (its failures: the design's lines and
    // the exit-code block).
    bool writeCopy(RunState& state, RunHost& host, const std::string& archivePath,
                   std::string* reason) override;
    // The archive unchanged, the copy's listing with the original's member
    // names and the saved `mission`, and 7-Zip's test of it.
    bool checkCopy(RunState& state, RunHost& host, const std::string& archivePath,
                   std::string* reason) override;
    // The exit-code block with the update's exit code (0 on this path).
    std::vector<std::string> updateErrorLines() const override;

private:
    // What the run saved, as its save summed it (or as read before 7-Zip ran).
    std::optional<FileSum> saved_;
    std::uint32_t exitCode_ = 0;
};

} // namespace zrml
