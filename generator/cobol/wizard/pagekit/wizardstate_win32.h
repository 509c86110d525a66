// What quickwiz32 holds while it runs: one instance, made by the program at
// start and handed to every page.
#pragma once

#include <windows.h>

#include <atomic>

#include "generator/client/dbsclient.h"
#include "generator/cobol/mapping/typedefaults.h"
#include "generator/cobol/wizard/generation.h"
#include "generator/cobol/wizard/wizardsettings.h"

namespace ks::quickwiz {

struct WizardState {
    HINSTANCE instance = nullptr;
    DBCHANDLE queue = nullptr;
    PDBSCONNECTION_S work = nullptr;
    PDBSCONNECTION_S source = nullptr;
    PDBSCONNECTION_S target = nullptr;
    OutputFile output;
    OutputKind kind = OutputKind::kFileIo;
    WizardSettings settings;
    // The file handler's type defaults as the program read them at start
    // (the mapping of each column reads them again).
    cobolgen::TypeDefaults type_defaults;
    // Set while a generation run is active; the cancel flag asks it to stop.
    // The worker reads them while the page's thread writes them.
    std::atomic<bool> running{false};
    std::atomic<bool> cancel{false};
    // Whether the last run put its files in place ("View..." shows them).
    std::atomic<bool> wrote{false};
    HANDLE worker = nullptr;
};

}  // namespace ks::quickwiz
