// Table definitions of an open catalog kept between loads, so that a
// statement does not read a dozen system-table rows for every table it
// names. What is kept holds only while the system tables stay as they were:
// before each load the cache takes the count of system-table writes this
// process made and the status of the system tables' files, which other
// processes change; when either differs from the last look, every kept
// definition is dropped. A definition is kept only once the files have not
// changed for a few seconds, so that a change within the same tick of a
// file's time cannot pass unseen; the files of a temporary catalog live in
// this process alone, where the count sees every change. A catalog whose
// files cannot all be seen here (a file server, a name with variables)
// keeps nothing. Callers get copies of their own.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "lib/base/filestamp.h"
#include "lib/datasrc/layout.h"
#include "lib/datasrc/tables/dstable.h"

namespace ks::catalog {

// A deep copy of `table` with its constraints (free with DSFreeTableS), or
// null with the messages.
PDSTABLE_S CopyDefinition(DBCHANDLE queue, const DSTABLE_S& table);

class DefinitionCache {
  public:
    // Looks at the system tables of `tables` before a load; drops every
    // definition kept when one of them changed since the last look.
    void Look(const datasrc::SystemTables& tables);
    // A copy of the definition kept for `schema` and `name` (as the caller
    // spelt them) and its table options; null when none is kept.
    PDSTABLE_S Find(DBCHANDLE queue, std::string_view schema, std::string_view name,
                    std::string& options) const;
    // Keeps a copy of `table`, loaded after the last look, when the system
    // tables had settled then.
    void Keep(DBCHANDLE queue, std::string_view schema, std::string_view name,
              const DSTABLE_S& table, const std::string& options);
    std::size_t size() const { return kept_.size(); }

  private:
    struct FreeTable {
        void operator()(PDSTABLE_S table) const;
    };
    struct Kept {
        std::unique_ptr<DSTABLE_S, FreeTable> table;
        std::string options;
    };
    // The files whose status is compared, found at the first look; false
    // when a system table's file cannot be seen from here.
    bool FindFiles(const datasrc::SystemTables& tables);

    bool files_found_ = false;
    bool usable_ = false;
    std::vector<std::string> files_;
    std::uint64_t writes_ = 0;
    std::vector<ks::os::FileStamp> stamps_;
    bool settled_ = false;
    std::unordered_map<std::string, Kept> kept_;
};

}  // namespace ks::catalog
