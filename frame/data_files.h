#pragma once
// Opening the data files of the file table: the progress line, the system-file rule
// (seven names always open from the system directory) and the switch to and back
// from the company directory on the file group's drive; and the plain work files
// of the company directory.

#include <string>

#include "frame/context.h"

namespace frame {

// The drive letter of file group g followed by ":".
std::string DriveForGroup(const ProgramContext& ctx, int group);
// Opens file number n: FileName and RecordLength set by the caller, and DataDrive
// for a company file. Failures end on the record-manager screens.
void OpenDataFile(ProgramContext& ctx, int n);
// Sets the name, length and drive of a record file of the catalogue and opens it.
void OpenRecordFile(ProgramContext& ctx, int n, const std::string& name, int record_length = -1);
void CloseDataFile(ProgramContext& ctx, int n);
// Opens the plain file FileName of n in the company directory on the group-0 drive.
store::WorkFile& OpenWorkFile(ProgramContext& ctx, int n, int record_length);
void DeleteWorkFile(ProgramContext& ctx, int n);
void ShowProgress(ProgramContext& ctx);

void SwitchToCompanyDirectory(ProgramContext& ctx);
void SwitchBack(ProgramContext& ctx);

}  // namespace frame
