/*
 * Opens, closes and deletes the files behind the file numbers, sending each directory change, open
 * and close through the record manager. Names carry a drive but no directory, so a company file is
 * opened between a switch to the company directory and a switch back. OpenRecordFile works out
 * length and drive, then hands over to OpenDataFile. Work files bypass the record manager's open:
 * it supplies their host path, and the file table entry owns the opened file.
 */
#include "frame/data_files.h"

#include <system_error>
#include <tuple>

#include "frame/call.h"
#include "frame/screen_text.h"
#include "records/catalogue.h"
#include "store/installation_store.h"

namespace frame {

using store::Op;

std::string DriveForGroup(const ProgramContext& ctx, int group) {
  return std::string(1, ctx.installation.driveForGroup(group)) + ":";
}

// The dots are kept in the context, so the line grows by one dot per open: " . . ." becomes " . .
// . ." at the first.
void ShowProgress(ProgramContext& ctx) {
  CursorOff(ctx.screen());
  PrintAt(ctx.screen(), 25, 6, "Preparing Your Selection ", console::kBright);
  ctx.ProgressDots += " .";
  PrintAtCursor(ctx.screen(), ctx.ProgressDots, console::kBlinkingBright);
  PrintAtCursor(ctx.screen(), BlanksToLineEnd(ctx.screen()), console::kBlinkingBright);
}

std::string SwitchToCompanyDirectory(ProgramContext& ctx, const std::string& drive) {
  static constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  // Drives count from 1, so "C:" gives 3; anything but a capital letter gives 0.
  const int drive_number = static_cast<int>(kAlphabet.find(drive[0])) + 1;
  // Both come back only when they succeeded: a failing directory call is fatal.
  std::string saved(65, ' ');
  std::ignore = CallRecordManager(ctx, Op::GetDirectory, 1, saved, drive_number);
  // With drive "D:", start directory "\AP" and company ACME this is "D:\AP\ACME", closed by a zero
  // byte.
  std::string path = drive + ctx.StartDirectory + "\\" + ctx.CurrentCompany + '\0';
  std::ignore = CallRecordManager(ctx, Op::SetDirectory, 1, path, 0);
  return saved;
}

void SwitchBack(ProgramContext& ctx, std::string saved_directory) {
  std::ignore = CallRecordManager(ctx, Op::SetDirectory, 1, saved_directory, 0);
}

void OpenDataFile(ProgramContext& ctx, int n, const std::string& company_drive) {
  ShowProgress(ctx);
  FileEntry& f = ctx.file(n);
  if (f.RecordLength == 0) f.RecordLength = 255;
  const bool system_file = records::isSystemFileName(f.FileName);
  const std::string drive = system_file ? ctx.SystemDrive : company_drive;
  ctx.files.noteDataDrive(drive);
  std::string saved;
  if (system_file) {
    std::string start = ctx.StartPath + '\0';
    std::ignore = CallRecordManager(ctx, Op::SetDirectory, n, start, 0);
  } else {
    saved = SwitchToCompanyDirectory(ctx, drive);
  }
  // The buffer must have its full length before the open, which is why a length of 0 was turned
  // into 255 above.
  f.RecordBuffer.assign(static_cast<size_t>(f.RecordLength), ' ');
  std::string key = drive + f.FileName + '\0';
  // A file missing on number 5 comes back with its status; the program's calls on
  // that number then find it not open.
  std::ignore = CallRecordManager(ctx, Op::Open, n, key, 0);
  if (!system_file) SwitchBack(ctx, saved);
}

void OpenRecordFile(ProgramContext& ctx, int n, const std::string& name, int record_length) {
  FileEntry& f = ctx.file(n);
  f.FileName = name;
  const records::RecordFileInfo* info = records::findRecordFile(name);
  // A length of 0 or more from the caller wins over the catalogue; an unknown name without one
  // gets 0, which OpenDataFile makes 255.
  f.RecordLength = record_length >= 0 ? record_length : (info ? info->layout->length : 0);
  // A name outside the catalogue opens on the drive of the last open, as before it.
  std::string drive = info && !info->system_file ? DriveForGroup(ctx, info->group) : ctx.files.lastDataDrive();
  // Before the first open there is no last drive, so group 0 stands in.
  if (drive.empty()) drive = DriveForGroup(ctx, 0);
  OpenDataFile(ctx, n, drive);
}

void CloseDataFile(ProgramContext& ctx, int n) {
  std::string key;
  std::ignore = CallRecordManager(ctx, Op::Close, n, key, 0);  // not open is harmless
}

store::WorkFile& OpenWorkFile(ProgramContext& ctx, int n, int record_length) {
  FileEntry& f = ctx.file(n);
  // A work file still open on this number is closed before its entry is reused.
  if (f.WorkFile) f.WorkFile->close();
  f.WorkFile.reset();
  const std::string drive = DriveForGroup(ctx, 0);
  ctx.files.noteDataDrive(drive);
  // hostPath is asked while the company directory is current, because the name has no directory of
  // its own.
  const std::string saved = SwitchToCompanyDirectory(ctx, drive);
  auto path = ctx.record_manager.hostPath(drive + f.FileName);
  SwitchBack(ctx, saved);
  // Thrown after SwitchBack, so a bad name does not leave the company directory current.
  if (!path) throw std::system_error(std::make_error_code(std::errc::invalid_argument), "not a DOS file name: " + f.FileName);
  f.WorkFile = store::WorkFile::open(store::workFilePlace(ctx.installation, *path), record_length);
  f.RecordLength = record_length;
  f.RecordBuffer.assign(static_cast<size_t>(record_length), ' ');
  // The reference points into the file table and ends when this number is opened as a work file
  // again or deleted.
  return *f.WorkFile;
}

void DeleteWorkFile(ProgramContext& ctx, int n) {
  FileEntry& f = ctx.file(n);
  const std::string drive = DriveForGroup(ctx, 0);
  ctx.files.noteDataDrive(drive);
  const std::string saved = SwitchToCompanyDirectory(ctx, drive);
  if (f.WorkFile) f.WorkFile->close();
  f.WorkFile.reset();
  auto path = ctx.record_manager.hostPath(drive + f.FileName);
  SwitchBack(ctx, saved);
  // A name that gives no host path is passed over here, where OpenWorkFile throws.
  if (path) store::WorkFile::remove(store::workFilePlace(ctx.installation, *path));
}

}  // namespace frame
