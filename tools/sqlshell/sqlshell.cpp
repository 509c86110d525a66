// sqlshell: runs SQL statements over a catalog of a local data source and
// prints their rows, row counts and messages; with --test it runs test
// scripts in the sqllogictest format and reports where they differ.
#include <iostream>
#include <string>
#include <vector>

#include "tools/sqlshell/shellmain.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    return ks::sqlshell::ShellMain(args, std::cin, std::cout, std::cerr);
}
