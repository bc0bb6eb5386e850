#include "store/engine_module.h"

#include <dlfcn.h>

#include <filesystem>
#include <stdexcept>

namespace store {

namespace {

// The modules' folder, from the running program's own: found by path, not by the
// loader's search, whose run path a program under a sanitizer (which loads on the
// program's behalf) would not have.
std::filesystem::path moduleFolder() {
  std::error_code error;
  const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) throw std::runtime_error("cannot find the folder of this program: " + error.message());
  return program.parent_path().parent_path() / AP_MODULE_DIR;
}

}  // namespace

void* moduleEntry(const std::string& module, const char* entry, const std::string& what) {
  void* address = dlsym(RTLD_DEFAULT, entry);
  if (!address) {
    const auto file = moduleFolder() / (module + ".so");
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) throw std::runtime_error(what + " cannot be loaded: " + dlerror());
    address = dlsym(handle, entry);
    if (!address) throw std::runtime_error(what + " cannot be loaded: " + file.string() + " has no " + entry);
  }
  return address;  // the module stays loaded to the end of the program
}

}  // namespace store
