// File streams (lib/base/containers/stream.h) over the library's file access
// (lib/remote/ksstdio.h), so a file on a file server is a stream like a local
// one. Every other operation on the handle is that of lib/base/containers/stream.h.
#pragma once

#include "lib/base/containers/stream.h"

// A file stream over FileName opened with Mode through ks_fopen_s; null when
// the file cannot be opened (nothing is left behind).
KSHANDLE ks_stfile_s(KSHEAP Heap, const char* FileName, const char* Mode);
