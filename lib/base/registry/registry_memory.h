// A registry held only in memory, for tests: a process installs one with
// ScopedStore and every module then reads and writes it instead of the
// system's registry. Safe to use from several threads.
#pragma once

#include "lib/base/registry/registry_tree.h"

#include <mutex>

namespace ks::reg {

class MemoryStore : public TreeStore {
  protected:
    Result Read(Hive hive, const Reader& reader) override;
    Result Modify(Hive hive, const Changer& changer) override;

  private:
    KeyNode& Root(Hive hive) { return hive == Hive::kLocalMachine ? machine_ : user_; }

    std::mutex lock_;
    KeyNode machine_;
    KeyNode user_;
};

}  // namespace ks::reg
