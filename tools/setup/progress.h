// What DSSETUP shows while it works: the step and the section of the step
// file being processed. The Windows build shows them in its progress
// dialog; the native build shows nothing.
#pragma once

#include <memory>
#include <string_view>

namespace ks::setup {

enum class StepText { kReadingOptions = 3000, kCopyingFiles = 3002, kWritingConfiguration = 3003,
                      kWritingRegistry = 3004 };

class Progress {
  public:
    virtual ~Progress() = default;
    // A new step; the section shown is cleared.
    virtual void Step(StepText step) = 0;
    virtual void Section(std::string_view name) = 0;
};

// The platform's progress display (a dialog on Windows, none elsewhere).
std::unique_ptr<Progress> MakeProgress();

}  // namespace ks::setup
