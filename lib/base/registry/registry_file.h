// The registry of the POSIX build: each hive is a text file in the REGEDIT4
// format (regedit4.h), so that an administrator can read and edit it and
// `regedit` can import it.
//
// Every operation reads the file afresh, so changes by other processes are
// seen at once. A missing file is an empty hive; a file that cannot be read
// or parsed is an error that names the file (and the line), never an empty
// hive. A change is read-modify-write under an exclusive flock on the
// companion file "<hive file>.lock"; the new text goes to a temporary file
// in the same directory, is synced and then renamed over the hive file, so
// readers need no lock and a failed or interrupted write leaves the
// previous contents in place. The first change creates the file and its
// directory (mode 0644/0755 for the machine hive, 0600/0700 for the user's;
// a rewrite keeps the file's mode). A hive file that is a symbolic link is
// rewritten where the link points.
#pragma once

#include "lib/base/registry/registry_tree.h"

#include <functional>
#include <string>

namespace ks::reg {

// The file of a hive: KESTRUM_REGISTRY_MACHINE, else /etc/kestrum/machine.reg;
// KESTRUM_REGISTRY_USER, else $XDG_CONFIG_HOME/kestrum/user.reg (an
// absolute XDG_CONFIG_HOME only), else ~/.config/kestrum/user.reg.
ResultOf<std::string> LocateHiveFile(Hive hive);

class FileStore : public TreeStore {
  public:
    // Asked for the hive's file at every operation.
    using Locator = std::function<ResultOf<std::string>(Hive)>;

    explicit FileStore(Locator locate) : locate_(std::move(locate)) {}
    FileStore(std::string machine_file, std::string user_file);

  protected:
    Result Read(Hive hive, const Reader& reader) override;
    Result Modify(Hive hive, const Changer& changer) override;

  private:
    // Locates the hive's file and reads it into `root`; gives the file's name.
    ResultOf<std::string> Load(Hive hive, KeyNode& root) const;

    Locator locate_;
};

}  // namespace ks::reg
