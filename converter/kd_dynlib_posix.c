/* kd_dynlib_posix.c - dlopen and dlsym in place of the Win32 loader. */
#include <dlfcn.h>

#include "converter/kd_dynlib.h"

void* kd_dynlib_open(const char* path) { return dlopen(path, RTLD_NOW | RTLD_LOCAL); }

void* kd_dynlib_symbol(void* library, const char* name) { return dlsym(library, name); }
