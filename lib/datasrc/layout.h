// The system tables of a catalog, defined by its layout script: a layout
// file, or one of the built-in scripts chosen by layout version and file type.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "lib/base/memory/heap.h"
#include "lib/datasrc/tables/dstable.h"

namespace ks::datasrc {

struct LayoutSource {
    const char* layout_file = nullptr;  // "LayoutFile"; wins over the version
    int layout_version = 0;             // "Layout": 3, 4 or 5
    int file_type = 0;                  // the catalog's file type
    DBCBOOL is_protected = 0;           // the catalog's "Protected"
    const char* qualifier = nullptr;    // the catalog's directory
};

// The text stream of the layout script, in `Heap`; a built-in script is kept
// in `script`, which must outlive the stream. Null with "HY000" when the
// layout file cannot be opened or there is no layout.
KSHANDLE GetSqlStream(DBCHANDLE hMsgQueue, KSHEAP Heap, const LayoutSource& Source,
                      std::string& script);

// The definitions of the system tables, in script order.
class SystemTables {
  public:
    SystemTables() = default;
    ~SystemTables();
    SystemTables(const SystemTables&) = delete;
    SystemTables& operator=(const SystemTables&) = delete;

    // Parses the layout into definitions; false (nothing kept) after an
    // error, the parser's messages left in the queue. A definition without a
    // file name gets its table's file in the qualifier's directory.
    bool Load(DBCHANDLE hMsgQueue, const LayoutSource& source);
    const std::vector<PDSTABLE_S>& tables() const { return tables_; }
    // The table named `name`, or null.
    PDSTABLE_S Find(std::string_view name) const;

  private:
    void Clear();

    std::vector<PDSTABLE_S> tables_;
};

}  // namespace ks::datasrc
