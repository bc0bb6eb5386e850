#include "store/engine_module.h"

#include <dlfcn.h>

#include <stdexcept>

namespace store {

void* moduleEntry(const std::string& module, const char* entry, const std::string& what) {
  void* address = dlsym(RTLD_DEFAULT, entry);
  if (!address) {
    // Found through the program's run path (or LD_LIBRARY_PATH).
    const std::string file = module + ".so";
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) throw std::runtime_error(what + " cannot be loaded: " + dlerror());
    address = dlsym(handle, entry);
    if (!address) throw std::runtime_error(what + " cannot be loaded: " + file + " has no " + entry);
  }
  return address;  // the module stays loaded to the end of the program
}

}  // namespace store
