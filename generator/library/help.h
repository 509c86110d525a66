// The help of the generator library: where the help file lies, and the
// help viewer that shows its pop-ups, replaceable so that tests see what
// each pop-up asks of it.
#pragma once

#include <cstdint>
#include <string>

#include "generator/library/tlmgen.h"

#ifdef _WIN32
#include <htmlhelp.h>
#endif

namespace ks::library {

// The file name of the help, found in the documentation directory.
inline constexpr char kHelpFileName[] = "dedu32.chm";

// The machine-wide key and value naming the documentation directory.
inline constexpr char kProductKey[] = "SOFTWARE\\KESTRUM\\Tallowmere";
inline constexpr char kDocumentationValue[] = "Documentation";

// The help file's path as the registry gives it: the documentation
// directory joined with the help file's name, the bare name when the
// directory cannot be read or the path would not fit 511 characters.
std::string HelpFileFromRegistry();

// Forgets the path, so that the next TLMGENGetHelpFileName reads the
// registry again.
void ForgetHelpFileName();

// The command of the help viewer that shows a text pop-up.
inline constexpr unsigned kDisplayTextPopup = 14;

#ifdef _WIN32
using HelpPopup = HH_POPUP;
#else
// The pop-up record of the help viewer, field for field.
struct HelpPopup {
    int cbStruct;
    TLMGENINSTANCE hinst;
    unsigned idString;
    const char* pszText;
    TLMGENPOINT pt;
    std::uint32_t clrForeground;
    std::uint32_t clrBackground;
    struct {
        std::int32_t left, top, right, bottom;
    } rcMargins;
    const char* pszFont;
};
#endif

// The help viewer's one call: window, help file (or null), command and the
// command's data; the pop-up window, or null.
using HelpViewer = TLMGENWINDOW (*)(TLMGENWINDOW window, const char* file, unsigned command,
                                    std::uintptr_t data);

// The viewer of the system ("hhctrl.ocx", loaded on first use), or null
// where it cannot be loaded (always where there are no windows).
HelpViewer SystemHelpViewer();

// Makes `viewer` the one the pop-ups call (null brings the system's back);
// gives the one installed before.
HelpViewer InstallHelpViewer(HelpViewer viewer);

// The module that holds gencore32's code; null where modules hold no
// resources. TLMGENGetInstance gives it until an instance is set.
TLMGENINSTANCE CodeModule();

// gencore32's module instance, from which its dialogs and strings are
// loaded (TLMGENGetInstance).
TLMGENINSTANCE LibraryInstance();

}  // namespace ks::library
