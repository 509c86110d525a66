// DSSETUP: distributes the system on a machine as the step file "TLM.INI"
// beside the program says. Exit code 0 when every step succeeded, else 1;
// the reasons of a failure go to the standard error.
#include <iostream>

#include "lib/base/platform/process/process.h"
#include "tools/setup/setupplatform.h"
#include "tools/setup/steps.h"

int main(int argc, char** argv) {
    try {
        const std::string program = ks::os::ProgramFileName();
        const std::string directory = program.substr(0, program.find_last_of("/\\") + 1);
        ks::setup::SetDirectoryVariables();
        std::unique_ptr<ks::setup::Progress> progress = ks::setup::MakeProgress();
        return ks::setup::RunSetup(directory, ks::setup::CommandLineText(argc, argv), *progress, std::cerr);
    } catch (const std::exception& error) {
        std::cerr << "DSSETUP: " << error.what() << "\n";
        return 1;
    }
}
