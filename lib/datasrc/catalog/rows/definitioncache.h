// Table definitions of an open catalog kept between loads, so that a
// statement does not read a dozen system-table rows for every table it
// names. What is kept holds only while the system tables stay as they were:
// before each load the cache takes the count of system-table writes this
// process made and the status of the system tables' files, which other
// processes change; when either differs from the last look, every kept
// definition is dropped. A definition is kept only once the files' last
// changes lie a margin behind the clock (50 ms, two seconds where a file
// system keeps whole seconds: ks::os::SettledStamp), so that a change within
// the same tick of a file's time cannot pass unseen; the files of a temporary catalog live in
// this process alone, where the count sees every change. A catalog whose
// files cannot all be seen here (a file server, a name with variables)
// keeps nothing. Callers that only read get the kept definition itself,
// shared (DSShareTableS); others get copies of their own.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "lib/base/platform/files/filestamp.h"
#include "lib/datasrc/layout.h"
#include "lib/datasrc/tables/dstable.h"

namespace ks::catalog {

class DefinitionCache {
  public:
    // Looks at the system tables of `tables` before a load; drops every
    // definition kept when one of them changed since the last look.
    void Look(const datasrc::SystemTables& tables);
    // The definition kept for `schema` and `name` (as the caller spelt
    // them), shared when `share` (the caller will not change it) and else a
    // copy, and its table options; null when none is kept. DSFreeTableS
    // releases either.
    PDSTABLE_S Find(DBCHANDLE queue, std::string_view schema, std::string_view name,
                    std::string& options, bool share) const;
    // Keeps `table`, loaded after the last look, when the system tables had
    // settled then: shared with its loader when `share`, else a copy.
    void Keep(DBCHANDLE queue, std::string_view schema, std::string_view name, PDSTABLE_S table,
              const std::string& options, bool share);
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
