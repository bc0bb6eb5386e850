#pragma once
// Where the bytes of a report go: a device or disk file, the screen, or the spool
// of a captured printer whose command receives the report when the capture ends.
// Writes either complete or throw std::system_error, so the error trap can offer to
// retry the failing line.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "console/screen.h"

namespace frame {

class OutputSink {
 public:
  virtual ~OutputSink() = default;
  virtual void write(std::string_view bytes) = 0;
  // A printer's set-up string: bytes for the printer itself, never for the paper.
  virtual void writeSetup(std::string_view bytes) { write(bytes); }
  virtual void close() = 0;
};

enum class FileMode { Append, Create };

// A host file or device. Serial lines (ttys) are set to 1200 baud, no parity,
// 8 data bits when `serial` is set. A disk file made anew (`Create`, a regular file)
// gets its lines a block at a time and all of them by close(); a printer's device
// (`Append`) each line as it ends.
std::unique_ptr<OutputSink> openFileSink(const std::filesystem::path& path, FileMode mode, bool serial);
// Prints at the screen's cursor: a line end moves to the next row, which scrolls.
std::unique_ptr<OutputSink> openScreenSink(console::Screen& screen);
// Collects the report; close() hands it to `command` (run by /bin/sh in `folder`) on
// its standard input, and throws when the command fails.
std::unique_ptr<OutputSink> openSpoolSink(const std::string& command, const std::filesystem::path& folder);
// Writes to both sinks and closes both, `first` first.
std::unique_ptr<OutputSink> openBothSinks(std::unique_ptr<OutputSink> first, std::unique_ptr<OutputSink> second);

// Runs a printer's command through /bin/sh in `folder` with `input` (a readable
// descriptor at its start) as its standard input and `argument` as "$1"; throws
// std::system_error when it cannot start or fails.
void runPrinterCommand(const std::string& command, const std::filesystem::path& folder, int input,
                       const std::string& argument = "");

}  // namespace frame
