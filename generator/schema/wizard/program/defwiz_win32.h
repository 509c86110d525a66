// defwiz32's program: its start and stop order and the wizard frame with
// its page table.
#pragma once

#include <windows.h>

namespace ks::defwiz {

// The whole program for the module `instance`: the toolkit, the program
// queue, the work data source, the wizard, then the repository closed, the
// work tables dropped and every collected message shown. 0 when the program
// started (whatever the user did), 1 when it could not start: no message
// queue, or no work data source (its reasons shown).
int DefGenRunProgram(HINSTANCE instance);

// The modal Wizard97 property sheet of the five pages; its result, or -1
// when a page cannot be created (nothing shown).
INT_PTR DefGenRunWizard();

}  // namespace ks::defwiz
