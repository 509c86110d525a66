// The background import of paths dropped onto the file list, on a worker thread.
#include "generator/schema/wizard/filelist/importthread_win32.h"

#include <commctrl.h>

#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "generator/library/resource.h"
#include "generator/library/tlmgen.h"
#include "generator/schema/import/import.h"
#include "generator/schema/wizard/filelist/filerow_win32.h"
#include "generator/schema/wizard/importcount.h"
#include "generator/schema/wizard/pagekit/pagekit_win32.h"
#include "generator/schema/wizard/pagekit/wizardstate_win32.h"
#include "generator/schema/wizard/resource.h"
#include "lib/base/platform/entryguard.h"

namespace ks::defwiz {

namespace {

// Imports dropped paths on a single worker thread, kept here so that it can be joined.
// StartImportThread waits for an earlier run, raises import_running and starts Import, which
// copies the paths out of the drop, sizes the progress bar and imports path by path. Each imported
// file description comes back through ShowImportedRow into the list. The thread must be joined
// before the program ends, because destroying a joinable std::thread terminates the process.
std::thread import_thread;

std::vector<std::string> DroppedPaths(HDROP drop) {
    std::vector<std::string> paths;
    const UINT count = DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        // The length query leaves out the terminating null, so one character is added for it, and
        // the resize then cuts it off again. For C:\A.CBL the query gives 8, the buffer has 9
        // characters and the final string 8.
        std::string path(DragQueryFileA(drop, i, nullptr, 0) + 1, '\0');
        path.resize(DragQueryFileA(drop, i, path.data(), static_cast<UINT>(path.size())));
        paths.push_back(path);
    }
    return paths;
}

int ShowImportedRow(TLMDB_FILE_S* file, void* user) {
    return DefGenShowFileRow(file, user);
}

void Import(HWND list, HDROP drop) {
    WizardState& state = State();
    HCURSOR cursor = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    HWND progress = TLMGENCreateProgressWindow(list);
    if (progress != nullptr) {
        SetWindowTextA(progress, LoadText(DEFGEN_IDS_IMPORT_CAPTION).c_str());
    }
    const std::vector<std::string> paths = DroppedPaths(drop);
    SendDlgItemMessageA(progress, TLMGEN_IDC_PROGRESS_BAR, PBM_SETRANGE, 0,
                        MAKELPARAM(0, ProgressRange(CountImportFiles(paths))));
    // A step of one matches the PBM_STEPIT that DefGenShowFileRow sends for each row.
    SendDlgItemMessageA(progress, TLMGEN_IDC_PROGRESS_BAR, PBM_SETSTEP, 1, 0);
    FileRowTarget target{list, progress};
    for (const std::string& path : paths) {
        // The abort flag is looked at between paths only; this loop does not interrupt a path
        // already being imported.
        if (state.import_abort) {
            break;
        }
        ImportSourcePath(state.queue, state.repository, path.c_str(), ShowImportedRow, &target);
        ShowQueue(list);
    }
    DragFinish(drop);
    SetCursor(cursor);
    if (progress != nullptr) {
        DestroyWindow(progress);
    }
}

}  // namespace

bool StartImportThread(HWND list, HDROP drop) {
    // Assigning to a std::thread that is still joinable would terminate the process, so the
    // earlier one is joined first.
    JoinImportThread();
    // Set before the thread exists; set afterwards, it could overwrite the false of a worker that
    // had already finished.
    State().import_running = true;
    try {
        import_thread = std::thread([list, drop] {
            ks::GuardVoidEntry([&] { Import(list, drop); });
            State().import_running = false;
        });
    } catch (const std::system_error&) {
        // The worker never ran, so nothing else would clear the flag or release the drop.
        State().import_running = false;
        DragFinish(drop);
        return false;
    }
    return true;
}

void JoinImportThread() {
    if (import_thread.joinable()) {
        import_thread.join();
    }
}

}  // namespace ks::defwiz
