// The state defwiz32's windows share, one instance per process: the module,
// the program's message queue, the work data source and repository
// connections, the file-description icon and the flags by which the user
// interface and the worker threads coordinate (atomics, since both threads
// read and write them without a lock).
#pragma once

#include <windows.h>

#include <atomic>

#include "generator/client/dbsclient.h"
#include "lib/dbc/messages/types.h"

namespace ks::defwiz {

struct WizardState {
    HINSTANCE instance = nullptr;
    DBCHANDLE queue = nullptr;
    PDBSCONNECTION_S work = nullptr;
    PDBSCONNECTION_S repository = nullptr;
    HICON file_icon = nullptr;

    std::atomic<bool> import_running = false;
    std::atomic<bool> import_abort = false;
    std::atomic<bool> editor_open = false;
    std::atomic<bool> generation_running = false;
    std::atomic<bool> generation_cancel = false;
    std::atomic<bool> overwrite_all = false;
};

WizardState& State();

}  // namespace ks::defwiz
