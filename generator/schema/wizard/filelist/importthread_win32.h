// The background import of paths dropped onto the file list: a worker
// thread (default stack) that imports each path while no abort is asked,
// its rows shown in the list as they come.
#pragma once

#include <shellapi.h>
#include <windows.h>

namespace ks::defwiz {

// Starts the import of the paths of `drop` into `list`; the thread owns
// the drop from here on and releases it. False when no thread could start
// (the drop is then released here).
bool StartImportThread(HWND list, HDROP drop);

// Waits for the end of an import thread that was started (none: returns).
void JoinImportThread();

}  // namespace ks::defwiz
