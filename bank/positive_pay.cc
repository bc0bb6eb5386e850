/*
 * Puts a bank file in place so that repeating an interrupted call ends with one complete file. The
 * content is first written and synced under a hidden name, then linked to its public name, and
 * only then is the hidden name removed and the folder synced. The other functions choose the
 * checks to report, build the name and test the folder beforehand.
 */
#include "bank/positive_pay.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <system_error>

#include "store/fault_injection.h"
#include "store/work_file.h"

namespace bank {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void fail(int error, const std::string& what, const fs::path& path) {
  throw std::system_error(error, std::generic_category(), what + " " + path.string());
}

// A file that cannot be opened reads as empty text.
std::string contentOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Syncing a file secures its content; its name in the folder needs this sync of its own.
void syncFolder(const fs::path& folder) {
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) fail(errno, "cannot open folder", folder);
  const int synced = ::fsync(dir);
  // Saved at once, since close may overwrite errno.
  const int error = errno;
  ::close(dir);
  if (synced != 0) fail(error, "cannot flush folder", folder);
}

}  // namespace

// In cents: 1 to 99999999 is 0.01 to 999,999.99.
bool bankIsToldOf(records::Cents net) { return net > records::Cents(0) && net <= records::Cents(99999999); }

// "07/15/89" and "10:15:30" give "890715-101530". The fixed positions need both texts in full
// length.
std::string positivePayStamp(const std::string& working_date, const std::string& time) {
  std::string stamp = working_date.substr(6, 2) + working_date.substr(0, 2) + working_date.substr(3, 2) + "-" +
                      time.substr(0, 2) + time.substr(3, 2) + time.substr(6, 2);
  for (char& c : stamp)
    if (c == ' ') c = '0';  // a working date of "07/ 5/89"
  return stamp;
}

std::string positivePayName(char cash_account, const std::string& stamp, int copy) {
  return std::string("POSPAY-") + cash_account + "-" + stamp + (copy > 1 ? "-" + std::to_string(copy) : "") + ".csv";
}

std::optional<std::string> folderProblem(const fs::path& folder) {
  std::error_code ec;
  if (!fs::exists(folder, ec)) return "it does not exist";
  if (!fs::is_directory(folder, ec)) return "it is not a folder";
  if (::access(folder.c_str(), W_OK | X_OK) != 0) return "it cannot be written";
  return std::nullopt;
}

std::string writePositivePayOnce(const fs::path& folder, char cash_account, const std::string& stamp,
                                 const std::string& step_id, const std::string& content) {
  // In the same folder because a hard link cannot cross file systems.
  const fs::path beside = folder / (".POSPAY-" + step_id + ".tmp");
  {
    store::WorkFile f = store::WorkFile::create(beside, static_cast<int>(content.size()));
    f.write(1, content);
    f.close();  // synced before it gets a name
  }
  std::string name;
  for (int copy = 1;; ++copy) {
    name = positivePayName(cash_account, stamp, copy);
    const fs::path target = folder / name;
    // Linking never replaces a file: a name taken is either this file, put there by
    // an earlier call a crash cut short, or another run's, and then the next copy.
    if (store::fault::beforeWrite() != 0) fail(ENOSPC, "cannot put in place", target);
    if (::link(beside.c_str(), target.c_str()) == 0) break;
    if (errno != EEXIST) fail(errno, "cannot put in place", target);
    // Equal content ends the search without a new link; different content moves on to "-2", "-3"
    // and so on.
    if (contentOf(target) == content) break;
  }
  store::WorkFile::remove(beside);
  // Also needed when the file was found already there, as the earlier call may have stopped before
  // its own sync.
  syncFolder(folder);
  return name;
}

}  // namespace bank
