// The command line of slt: published sqllogictest scripts (plain or
// gzipped) run through the engine in the dialect.
//
//   slt [--type temp|isam|mf] [--catalog-type T] [--from-shuffles N]
//       [--differences] FILE...
//
// Prints every failure, a line of counts per file, the records not in the
// dialect by reason, and as its last line
// "slt: P passed, F failed, S not in dialect". A file of the NIST SQL test
// suite (a "-- MODULE" or "-- TEST:" comment line) runs as nistrun.h says:
// its PASS comments are counted, and those in a phrasing not read are
// printed and counted on a line "not interpreted: N" before the last.
// --differences prints the lists of intended differences instead. Exit code: 0 when nothing failed,
// 1 when something did, 2 for a wrong command line or a file that cannot be read.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace ks::slt {

int SltMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace ks::slt
