/*
 * Opens the library with all its symbols bound at once; after a failed open, every lookup returns
 * null.
 */
#include "platform/os/SharedLibrary.h"

#include <dlfcn.h>

TSharedLibrary::TSharedLibrary(const char* SoName)
    : FHandle(dlopen(SoName, RTLD_NOW | RTLD_LOCAL)) {}

void* TSharedLibrary::Symbol(const char* Name) const {
  return FHandle ? dlsym(FHandle, Name) : nullptr;
}
