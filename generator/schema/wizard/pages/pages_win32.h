// The dialog procedures of the wizard's pages, in page order.
#pragma once

#include <windows.h>

namespace ks::defwiz {

INT_PTR CALLBACK ConnectPageProc(HWND page, UINT message, WPARAM w, LPARAM l);
INT_PTR CALLBACK FilesPageProc(HWND page, UINT message, WPARAM w, LPARAM l);
INT_PTR CALLBACK SelectPageProc(HWND page, UINT message, WPARAM w, LPARAM l);
INT_PTR CALLBACK OutputPageProc(HWND page, UINT message, WPARAM w, LPARAM l);
INT_PTR CALLBACK GeneratePageProc(HWND page, UINT message, WPARAM w, LPARAM l);

}  // namespace ks::defwiz
