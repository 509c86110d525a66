// File streams over the library's file access (ks_fopen_s and its kin), local or remote.
#include "lib/remote/filestream.h"

#include "lib/remote/ksstdio.h"

namespace {

constexpr ks::stream::FileAccess kLibraryFiles = {
    .open = ks_fopen_s,
    .close = ks_fclose_s,
    .tell = ks_ftell_s,
    .seek = ks_fseek_s,
    .get_char = ks_fgetc_s,
    .unget_char = ks_ungetc_s,
    .get_line = ks_fgets_s,
    .read = ks_fread_s,
    .put_char = ks_fputc_s,
    .put_text = ks_fputs_s,
    .write = ks_fwrite_s,
    .at_end = ks_feof_s,
};

}  // namespace

KSHANDLE ks_stfile_s(KSHEAP Heap, const char* FileName, const char* Mode) {
    return ks::stream::OpenFileStream(Heap, kLibraryFiles, FileName, Mode);
}
