// esqlcfg32: the embedded-SQL run time's machine-wide settings.
#include <windows.h>

#include "tools/config/configwindow.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    return ks::config::RunConfiguration(ks::config::EsqlConfigurationProgram(), instance);
}
