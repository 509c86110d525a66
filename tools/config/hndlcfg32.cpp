// hndlcfg32: the file handler's machine-wide settings.
#include <windows.h>

#include "tools/config/configwindow.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    return ks::config::RunConfiguration(ks::config::HandlerConfigurationProgram(), instance);
}
