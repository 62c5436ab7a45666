#pragma once

// The phone's POSIX dynamic loader (<dlfcn.h>), the part a plug-in uses.

#define RTLD_LAZY 0x1
#define RTLD_NOW 0x2

extern "C" {

void* dlopen(const char* path, int mode);
char* dlerror(void);
}
