// The configuration programs' window (Windows): one modeless dialog with
// tab pages over the program's settings table, OK writing its registry keys,
// Cancel leaving them, Help opening the program's help at the page's topic.
#pragma once

#include <windows.h>

#include <string_view>
#include <vector>

#include "tools/config/optionpages.h"
#include "tools/settings/programs.h"
#include "tools/settings/settingtable.h"

namespace ks::config {

// An item of the export and import dialogs: its title and the values that
// keep whether it is chosen.
struct TransferItem {
    int title_id;
    settings::Item item;
    std::string_view export_flag;
    std::string_view import_flag;
};

struct ConfigProgram {
    std::string_view caption;
    const settings::Program& settings;
    const std::vector<OptionPage>& option_pages;
    bool language_page;  // the "Language Options" page, first
    std::vector<TransferItem> items;
    int export_help;
    int import_help;
};

const ConfigProgram& HandlerConfigurationProgram();
const ConfigProgram& EsqlConfigurationProgram();

// The window class, the dialog and its message loop, until OK or Cancel;
// the program's exit code (0). `resources` holds the dialogs and texts.
int RunConfiguration(const ConfigProgram& program, HINSTANCE resources);

// The help viewer's one call (HtmlHelpA of "hhctrl.ocx", loaded on first
// use), replaceable so that tests see the file and topic each Help asks for.
using HelpCall = HWND (*)(HWND window, const char* file, UINT command, DWORD_PTR data);
HelpCall InstallHelpCall(HelpCall call);

// The ODBC installer's translator chooser (SQLGetTranslator), replaceable so
// that tests choose a translator where none is installed.
using TranslatorCall = BOOL (*)(HWND owner, char* name, WORD name_size, WORD* name_length, char* path,
                                WORD path_size, WORD* path_length, DWORD* option);
TranslatorCall InstallTranslatorCall(TranslatorCall call);

}  // namespace ks::config
