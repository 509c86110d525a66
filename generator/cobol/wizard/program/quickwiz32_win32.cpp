// quickwiz32: COBOL programs and SQL scripts from a database's catalog. The
// command line is ignored.
#include <windows.h>

#include "generator/cobol/wizard/program/quickwiz_win32.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    return ks::quickwiz::RunQuickWiz(instance);
}
