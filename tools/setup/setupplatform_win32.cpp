// DSSETUP's start on Windows: the system's command line, TLM_ directories, the progress dialog.
#include "lib/gui/window/dialogguard.h"
#include "tools/setup/setupplatform.h"

#include <windows.h>

#include "lib/base/platform/process/environment.h"
#include "lib/gui/window/placement.h"
#include "tools/setup/progress.h"

namespace ks::setup {

namespace {

// Supplies the Windows side of DSSETUP's start: the command line without the program name, the two
// directory variables and the progress display. DialogProgress creates a dialog from the program's
// resources and writes the step and section into its two text controls. If the dialog cannot be
// created its handle is null and the display calls do nothing, so the work can go on without it.
constexpr int kDialog = 1000;
constexpr int kStepText = 2000;
constexpr int kSectionText = 2001;

INT_PTR CALLBACK ProgressProcedure(HWND dialog, UINT message, WPARAM, LPARAM) {
    return ks::gui::GuardDialog([&]() -> INT_PTR {
        if (message == WM_INITDIALOG) {
            gui::CenterWindow(dialog);
            // TRUE lets the system set the default focus; the FALSE returned for other messages
            // leaves them to the default dialog handling.
            return TRUE;
        }
        return FALSE;
    });
}

// The modeless dialog; no message loop runs, each change repaints at once.
class DialogProgress : public Progress {
  public:
    DialogProgress()
        : dialog_(CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kDialog), GetDesktopWindow(),
                                     ProgressProcedure, 0)) {}
    ~DialogProgress() override {
        if (dialog_) {
            DestroyWindow(dialog_);
        }
    }
    // Not copyable, because each copy would destroy the same window.
    DialogProgress(const DialogProgress&) = delete;
    DialogProgress& operator=(const DialogProgress&) = delete;

    void Step(StepText step) override {
        char text[128] = {};
        // The StepText values serve directly as string resource ids, so the enumeration and the
        // resources must change together. A missing string leaves the zeroed buffer and shows as
        // empty.
        LoadStringA(GetModuleHandleA(nullptr), static_cast<UINT>(step), text, sizeof text);
        Show(kStepText, text);
        Show(kSectionText, "");
    }
    // The view need not end in a NUL, so it is copied into a string that lives until the call
    // returns.
    void Section(std::string_view name) override { Show(kSectionText, std::string(name).c_str()); }

  private:
    void Show(int control, const char* text) {
        if (dialog_) {
            SetDlgItemTextA(dialog_, control, text);
            // Sends the paint message straight to the window, since no loop would fetch it from
            // the queue.
            UpdateWindow(dialog_);
        }
    }

    HWND dialog_;
};

// The directory a call of the kind GetWindowsDirectoryA writes; empty when
// it cannot be had.
template <typename Call>
std::string SystemPath(Call call) {
    char path[MAX_PATH + 1];
    const UINT length = call(path, sizeof path);
    // Such a call returns the length without the NUL on success, the size it needs when the buffer
    // is too small, and 0 on failure, so only a length below the buffer size means that path was
    // filled.
    return length > 0 && length < sizeof path ? std::string(path, length) : std::string();
}

}  // namespace

std::string CommandLineText(int, char**) {
    // The system's line starts with the program name, which is cut off: "C:\A B\x.exe" -D a=1
    // leaves " -D a=1", whose leading blank ParseCommandLine skips.
    std::string_view line = GetCommandLineA();
    std::size_t at = 0;
    if (!line.empty() && line.front() == '"') {
        at = line.find('"', 1);
        // If the closing quote is missing, the whole line counts as the program name and nothing
        // is left.
        at = at == std::string_view::npos ? line.size() : at + 1;
    } else {
        at = std::min(line.find_first_of(" \t"), line.size());
    }
    return std::string(line.substr(at));
}

void SetDirectoryVariables() {
    // When the directory cannot be had, the variable keeps whatever value the environment already
    // gave it.
    if (const std::string windows = SystemPath(GetWindowsDirectoryA); !windows.empty()) {
        os::SetEnv("TLM_WINDOWS", windows);
    }
    if (const std::string system = SystemPath(GetSystemDirectoryA); !system.empty()) {
        os::SetEnv("TLM_SYSTEM", system);
    }
}

std::unique_ptr<Progress> MakeProgress() { return std::make_unique<DialogProgress>(); }

}  // namespace ks::setup
