// Holds Wine's desktop for a whole run of Windows programs; scripts/with-wine
// starts it before the tests and reads its "ready". Wine starts the
// desktop's own process (explorer.exe /desktop) from the first program
// that needs the desktop window, and that process inherits the program's
// standard error and lives until no program uses the desktop. A test
// program that started it would keep CTest's output pipe open, and CTest
// waiting for the test to end, for as long as other test programs run
// beside it. Held from here, the desktop never closes during the run, so
// no test program starts its process.
#include <windows.h>

#include <cstdio>

int main() {
    if (GetDesktopWindow() == nullptr) {
        std::fputs("wine_desktop_keeper: no desktop window\n", stderr);
        return 1;
    }
    std::puts("ready");
    std::fflush(stdout);
    // Until the run ends: scripts/with-wine's wineserver ends every program
    // of its prefix.
    Sleep(INFINITE);
    return 0;
}
