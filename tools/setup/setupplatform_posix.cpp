// DSSETUP's start without windows: argv as its command line, no progress shown.
#include "tools/setup/setupplatform.h"

#include "lib/base/platform/process/environment.h"
#include "lib/base/platform/files/windir.h"
#include "tools/setup/progress.h"

namespace ks::setup {

namespace {

class NoProgress : public Progress {
  public:
    void Step(StepText) override {}
    void Section(std::string_view) override {}
};

}  // namespace

std::string CommandLineText(int argc, char** argv) {
    std::string line;
    for (int at = 1; at < argc; ++at) {
        line += (at > 1 ? " " : "") + std::string(argv[at]);
    }
    return line;
}

void SetDirectoryVariables() { os::SetEnv("TLM_WINDOWS", os::WindowsDirectory()); }

std::unique_ptr<Progress> MakeProgress() { return std::make_unique<NoProgress>(); }

}  // namespace ks::setup
