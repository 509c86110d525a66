// slt: published sqllogictest scripts through the engine in the dialect.
#include <iostream>
#include <string>
#include <vector>

#include "harness/slt/sltmain.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    return ks::slt::SltMain(args, std::cout, std::cerr);
}
