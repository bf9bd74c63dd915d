/*
 * Builds the process-wide libtiff function table on the first request. With a shared libtiff, each
 * function is looked up by name, and a table missing any of them is dropped; with a linked-in
 * libtiff, it takes each function's address.
 */
#include "thumbnail/tiff_library.h"

#include <memory>

#if defined(MORVANE_LIBTIFF_SONAME)
#include <dlfcn.h>
#endif

namespace morvane {

namespace {

#if defined(MORVANE_LIBTIFF_SONAME)
std::unique_ptr<TTiffLibrary> OpenLibrary() {
  // Kept open for the life of the process: the message handlers set in it are process-wide.
  void* handle = ::dlopen(MORVANE_LIBTIFF_SONAME, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return nullptr;
  auto library = std::make_unique<TTiffLibrary>();
  bool complete = true;
// Each lookup fills one field and folds whether it was found into complete, so one missing symbol
// fails the whole table.
#define MORVANE_TIFF_LOOKUP(name)                                                       \
  library->name = reinterpret_cast<decltype(&::name)>(::dlsym(handle, #name)); \
  complete = complete && library->name != nullptr;
  MORVANE_TIFF_FUNCTIONS(MORVANE_TIFF_LOOKUP)
#undef MORVANE_TIFF_LOOKUP
  if (!complete) {
    ::dlclose(handle);
    return nullptr;
  }
  return library;
}
#else
std::unique_ptr<TTiffLibrary> OpenLibrary() {
  auto library = std::make_unique<TTiffLibrary>();
#define MORVANE_TIFF_LINKED(name) library->name = &::name;
  MORVANE_TIFF_FUNCTIONS(MORVANE_TIFF_LINKED)
#undef MORVANE_TIFF_LINKED
  return library;
}
#endif

}  // namespace

const TTiffLibrary* TiffLibrary() {
  // The library is opened at most once, on the first call, and that result is reused on every
  // later call, even when it is nullptr.
  static const std::unique_ptr<TTiffLibrary> library = OpenLibrary();
  return library.get();
}

}  // namespace morvane
