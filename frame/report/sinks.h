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

}  // namespace frame
