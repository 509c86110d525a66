// The command line of sqlshell:
//
//   sqlshell [options] [FILE...]        statements of the files (or of
//                                       standard input), ";" between them
//   sqlshell --test [options] SCRIPT... test scripts, a new catalog each
//                                       (with --dir: one script)
//
//   --dir DIR            the catalog's directory (default: a new private
//                        one, dropped at the end)
//   --create             create the catalog in DIR first
//   --type temp|isam|mf  file type of new tables (default temp)
//   --catalog-type T     file type of the system tables (default --type)
//   --layout NAME        layout of the system tables (default Version5)
//   --protected          create a protected catalog whose administrator is
//                        the --user
//   --user NAME          the session's user
//   --password-file FILE the administrator's password, the file's first line
//                        (default: a random one nobody is told)
//   --echo               print each statement before its outcome
//
// Exit code: 0 when everything ran (every script passed), 1 when a
// statement failed (a script did not pass), 2 for a wrong command line or a
// catalog that does not open.
#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace ks::sqlshell {

int ShellMain(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
              std::ostream& err);

}  // namespace ks::sqlshell
