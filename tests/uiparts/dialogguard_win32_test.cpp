// The dialog procedures' guard: the body's answer, or FALSE ("not handled")
// for whatever it throws, called alone and as the procedure of a real
// dialog that the window system drives.
#include <gtest/gtest.h>

#include <windows.h>

#include <new>
#include <stdexcept>

#include "lib/gui/window/dialogguard.h"

namespace {

struct DialogGuardCase {
    const char* name;
    INT_PTR (*run)();
    INT_PTR expected;
};

TEST(DialogGuard, AnswersTheBodysResultOrFalseForWhatItThrows) {
    const DialogGuardCase cases[] = {
        {"handled", [] { return ks::gui::GuardDialog([] { return INT_PTR{TRUE}; }); }, TRUE},
        {"not handled", [] { return ks::gui::GuardDialog([] { return INT_PTR{FALSE}; }); }, FALSE},
        {"an answer wider than 32 bits",
         [] { return ks::gui::GuardDialog([] { return INT_PTR{1} << 40; }); }, INT_PTR{1} << 40},
        {"a negative answer", [] { return ks::gui::GuardDialog([] { return INT_PTR{-1}; }); }, -1},
        {"a BOOL answer", [] { return ks::gui::GuardDialog([] { return BOOL{TRUE}; }); }, TRUE},
        {"out of memory",
         [] { return ks::gui::GuardDialog([]() -> INT_PTR { throw std::bad_alloc(); }); }, FALSE},
        {"a library error",
         [] { return ks::gui::GuardDialog([]() -> INT_PTR { throw std::runtime_error("page"); }); },
         FALSE},
        {"anything thrown", [] { return ks::gui::GuardDialog([]() -> INT_PTR { throw 7; }); },
         FALSE},
    };
    for (const DialogGuardCase& guard_case : cases) {
        EXPECT_EQ(guard_case.run(), guard_case.expected) << guard_case.name;
    }
}

constexpr UINT kGuardedAnswer = WM_APP + 1;  // answers 5 through DWLP_MSGRESULT
constexpr UINT kGuardedThrow = WM_APP + 2;   // sets 5 as well, then throws
int guarded_dialog_inits = 0;

INT_PTR CALLBACK GuardedDialogProc(HWND dialog, UINT message, WPARAM, LPARAM) {
    return ks::gui::GuardDialog([&]() -> INT_PTR {
        switch (message) {
            case WM_INITDIALOG:
                ++guarded_dialog_inits;
                throw std::runtime_error("the page could not be filled");
            case kGuardedAnswer:
                SetWindowLongPtrA(dialog, DWLP_MSGRESULT, 5);
                return TRUE;
            case kGuardedThrow:
                SetWindowLongPtrA(dialog, DWLP_MSGRESULT, 5);
                throw std::bad_alloc();
            default:
                return FALSE;
        }
    });
}

// A dialog whose procedure throws on WM_INITDIALOG is still made, answers
// the messages its procedure handles, and a message whose body throws is
// left to the default handling (which answers 0 for an application's own
// message), whatever the body had set before it threw.
TEST(DialogGuard, ADialogWhoseProcedureThrowsStaysInService) {
    // A template on a DWORD boundary: no menu, the dialog class, no caption.
    struct alignas(DWORD) {
        DLGTEMPLATE header;
        WORD menu;
        WORD window_class;
        WORD title;
    } layout{{WS_POPUP, 0, 0, 0, 0, 120, 60}, 0, 0, 0};
    guarded_dialog_inits = 0;
    HWND dialog = CreateDialogIndirectParamA(GetModuleHandleA(nullptr), &layout.header, nullptr,
                                             GuardedDialogProc, 0);
    ASSERT_NE(dialog, nullptr) << GetLastError();
    EXPECT_EQ(guarded_dialog_inits, 1);
    EXPECT_EQ(SendMessageA(dialog, kGuardedAnswer, 0, 0), 5);
    EXPECT_EQ(SendMessageA(dialog, kGuardedThrow, 0, 0), 0);
    EXPECT_EQ(SendMessageA(dialog, kGuardedAnswer, 0, 0), 5);
    EXPECT_TRUE(IsWindow(dialog));
    EXPECT_TRUE(DestroyWindow(dialog));
}

}  // namespace
