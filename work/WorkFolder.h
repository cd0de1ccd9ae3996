#pragma once
// The working folder `tmp-rml-7z` beside the archive: its names and its
// mark, and the steps every extraction begins with, whatever reads the
// archive.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/RunHost.h"
#include "core/RunState.h"
#include "work/Extraction.h"

namespace zrml {

inline constexpr const char* kWorkDirName = "tmp-rml-7z";
// An empty file in every working folder the runs make: a numbered folder
// (a batch's) is removed by a later run only when it holds one.
inline constexpr const char* kWorkFolderMark = ".zorvelt-rml-work";

// The working folder's name for a slot (RunState::workFolderSlot):
// tmp-rml-7z for 0, then tmp-rml-7z-2, tmp-rml-7z-3, ...
std::string workFolderName(unsigned slot);
// Whether name is one of these: a folder the runs make and remove.
bool isWorkFolderName(std::string_view name);

// The name checked, the working folder made afresh beside the archive
// (state.workDir) and entered, the archive's identity noted. beforeEntering,
// when given, runs after the folder is made and before it is entered (the
// 7-Zip path resolves its program there, while the current directory is
// still the caller's); what it throws ends the run like the steps after
// it. Gives the extraction's end when the run cannot go on, with its lines
// logged; nothing otherwise.
std::optional<ExtractionResult> EnterWorkFolder(RunState& state, RunHost& host,
                                                const std::string& archivePath,
                                                const std::function<void()>& beforeEntering = {});

// Leaves the working folder for the archive's own and removes it, quietly:
// a folder that stays is removed by the next run beside the archive.
void RemoveWorkFolder(const RunState& state, const std::string& archivePath);

} // namespace zrml
