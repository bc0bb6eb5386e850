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
// Opens file number n: FileName and RecordLength set by the caller; a company file
// on `company_drive` ("D:", from DriveForGroup), a system file always from the
// system directory. Failures end on the record-manager screens.
void OpenDataFile(ProgramContext& ctx, int n, const std::string& company_drive);
// Sets the name, length and drive of a record file of the catalogue and opens it.
void OpenRecordFile(ProgramContext& ctx, int n, const std::string& name, int record_length = -1);
void CloseDataFile(ProgramContext& ctx, int n);
// Opens the plain file FileName of n in the company directory on the group-0 drive.
store::WorkFile& OpenWorkFile(ProgramContext& ctx, int n, int record_length);
void DeleteWorkFile(ProgramContext& ctx, int n);
void ShowProgress(ProgramContext& ctx);

// Makes the company directory current on `drive`; returns the directory it replaced.
std::string SwitchToCompanyDirectory(ProgramContext& ctx, const std::string& drive);
void SwitchBack(ProgramContext& ctx, std::string saved_directory);

}  // namespace frame
