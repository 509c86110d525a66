// defwiz32: the COBOL-to-SQL generator's wizard. No command-line options.
#include <windows.h>

#include "generator/schema/wizard/program/defwiz_win32.h"
#include "lib/base/platform/entryguard.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    return ks::GuardEntry(1, [&] { return ks::defwiz::DefGenRunProgram(instance); });
}
