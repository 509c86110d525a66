// The state of uiparts32 as a whole: its module instance (kept at process
// attach; every class, resource and window of the toolkit uses it) and the
// message title of the message boxes.
#pragma once

#include <windows.h>

namespace ks::toolkit {

HINSTANCE ModuleInstance();
void SetModuleInstance(HINSTANCE instance);

// The title of the message boxes: string 9000 at start-up, replaceable;
// at most 255 characters.
const char* MessageTitle();
void SetMessageTitle(const char* title);

// The miscellaneous module: the dialog filter, the title and the class of
// hidden helper windows.
bool InitMisc();
void TerminateMisc();

// The select-file dialog for `owner`: the chosen path into `path` (`size`
// characters with the NUL); 1 for OK, 0 for Cancel.
int SelectFile(HWND owner, char* path, int size);

// Every module started in their fixed order, up to the first that fails;
// and every module ended in the same order, then (when asked) every
// listing thread waited for.
bool InitControls();
void TerminateControls(bool wait_for_listings);

}  // namespace ks::toolkit
