// A file description as a row of the File Descriptions page's list, shown
// while the list is filled from the repository and while an import runs.
#pragma once

#include <windows.h>

#include "generator/repository/tlmdb.h"

namespace ks::defwiz {

// Where a row goes: the list, and the progress window whose text and bar
// follow the rows (may be null).
struct FileRowTarget {
    HWND list;
    HWND progress;
};

// The row step of TLMDBSelectAllFiles and of the import (`User` a
// FileRowTarget): the row of the file description, appended when the list
// lacks it, its columns set, then selected alone. Always 1.
int DefGenShowFileRow(TLMDB_FILE_S* File, void* User);

// The columns of `File` set into row `item` (the icon included).
void SetFileRowColumns(HWND list, int item, const TLMDB_FILE_S& File);

// The row of the file descriptor and record name; -1 when there is none.
int FindFileRow(HWND list, const char* descriptor, const char* record);

// The image list of the file list, holding the file-description icon.
void AttachFileIcon(HWND list);

}  // namespace ks::defwiz
