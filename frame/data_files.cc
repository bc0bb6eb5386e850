#include "frame/data_files.h"

#include <system_error>

#include "frame/call.h"
#include "frame/screen_text.h"
#include "records/catalogue.h"

namespace frame {

using store::Op;

std::string DriveForGroup(const ProgramContext& ctx, int group) {
  return std::string(1, ctx.installation.driveForGroup(group)) + ":";
}

void ShowProgress(ProgramContext& ctx) {
  CursorOff(ctx);
  PrintAt(ctx, 25, 6, "Preparing Your Selection ", console::kBright);
  ctx.ProgressDots += " .";
  PrintAtCursor(ctx, ctx.ProgressDots, console::kBlinkingBright);
  PrintAtCursor(ctx, BlanksToLineEnd(ctx), console::kBlinkingBright);
}

void SwitchToCompanyDirectory(ProgramContext& ctx) {
  static constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  const int drive_number = static_cast<int>(kAlphabet.find(ctx.DataDrive[0])) + 1;
  std::string dir(65, ' ');
  CallRecordManager(ctx, Op::GetDirectory, 1, dir, drive_number);
  ctx.SavedDataDirectory = dir;
  std::string path = ctx.DataDrive + ctx.StartDirectory + "\\" + ctx.CurrentCompany + '\0';
  CallRecordManager(ctx, Op::SetDirectory, 1, path, 0);
}

void SwitchBack(ProgramContext& ctx) {
  std::string path = ctx.SavedDataDirectory;
  CallRecordManager(ctx, Op::SetDirectory, 1, path, 0);
}

void OpenDataFile(ProgramContext& ctx, int n) {
  ShowProgress(ctx);
  FileEntry& f = ctx.file(n);
  if (f.RecordLength == 0) f.RecordLength = 255;
  const bool system_file = records::isSystemFileName(f.FileName);
  if (system_file) {
    ctx.DataDrive = ctx.SystemDrive;
    std::string start = ctx.StartPath + '\0';
    CallRecordManager(ctx, Op::SetDirectory, n, start, 0);
  } else {
    SwitchToCompanyDirectory(ctx);
  }
  f.RecordBuffer.assign(static_cast<size_t>(f.RecordLength), ' ');
  std::string key = ctx.DataDrive + f.FileName + '\0';
  CallRecordManager(ctx, Op::Open, n, key, 0);
  if (!system_file) SwitchBack(ctx);
}

void OpenRecordFile(ProgramContext& ctx, int n, const std::string& name, int record_length) {
  FileEntry& f = ctx.file(n);
  f.FileName = name;
  const records::RecordFileInfo* info = records::findRecordFile(name);
  f.RecordLength = record_length >= 0 ? record_length : (info ? info->layout->length : 0);
  if (info && !info->system_file) ctx.DataDrive = DriveForGroup(ctx, info->group);
  OpenDataFile(ctx, n);
}

void CloseDataFile(ProgramContext& ctx, int n) {
  std::string key;
  CallRecordManager(ctx, Op::Close, n, key, 0);
}

store::WorkFile& OpenWorkFile(ProgramContext& ctx, int n, int record_length) {
  FileEntry& f = ctx.file(n);
  if (f.WorkFile) f.WorkFile->close();
  f.WorkFile.reset();
  ctx.DataDrive = DriveForGroup(ctx, 0);
  SwitchToCompanyDirectory(ctx);
  auto path = ctx.record_manager.hostPath(ctx.DataDrive + f.FileName);
  SwitchBack(ctx);
  if (!path) throw std::system_error(std::make_error_code(std::errc::invalid_argument), "not a DOS file name: " + f.FileName);
  f.WorkFile = store::WorkFile::open(*path, record_length);
  f.RecordLength = record_length;
  f.RecordBuffer.assign(static_cast<size_t>(record_length), ' ');
  return *f.WorkFile;
}

void DeleteWorkFile(ProgramContext& ctx, int n) {
  FileEntry& f = ctx.file(n);
  ctx.DataDrive = DriveForGroup(ctx, 0);
  SwitchToCompanyDirectory(ctx);
  if (f.WorkFile) f.WorkFile->close();
  f.WorkFile.reset();
  auto path = ctx.record_manager.hostPath(ctx.DataDrive + f.FileName);
  SwitchBack(ctx);
  if (path) store::WorkFile::remove(*path);
}

}  // namespace frame
