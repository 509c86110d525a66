// The table definitions an open catalog keeps between loads while its system tables stay unchanged.
#include "lib/datasrc/catalog/rows/definitioncache.h"

#include <string_view>

#include "lib/base/containers/list.h"
#include "lib/datasrc/dsaccess.h"
#include "lib/datasrc/tables/dsconstraint.h"
#include "lib/dbc/strings/dbcstring.h"
#include "lib/dbc/messages/msgqueue.h"

namespace ks::catalog {
namespace {

// The system tables a definition is read from.
constexpr std::string_view kDefinitionTables[] = {"SYSTABLES",
                                                  "SYSCOLUMNS",
                                                  "SYSINDEXES",
                                                  "SYSTABLECONSTRAINTS",
                                                  "SYSREFERENTIALCONSTRAINTS",
                                                  "SYSCHECKCONSTRAINTS",
                                                  "SYSKEYCOLUMNUSAGE"};

constexpr int kTemporaryFileType = 11;

std::string Key(std::string_view schema, std::string_view name) {
    std::string key(schema);
    key += '\0';
    key += name;
    return key;
}

}  // namespace

void DefinitionCache::FreeTable::operator()(PDSTABLE_S table) const {
    DSFreeTableS(nullptr, table);
}

bool DefinitionCache::FindFiles(const datasrc::SystemTables& tables) {
    for (std::string_view name : kDefinitionTables) {
        const DSTABLE_S* table = tables.Find(name);
        if (table == nullptr || table->filetype == kTemporaryFileType) {
            continue;
        }
        if (table->filename == nullptr) {
            return false;
        }
        const std::string base = table->filename;
        ks::os::FileStamp stamp;
        if (base.find('$') != std::string::npos) {
            return false;
        }
        // An ISAM file's records lie in its ".dat" file, which every write
        // changes; other kinds are one file of the name itself.
        if (ks::os::StampFile(base + ".dat", stamp)) {
            files_.push_back(base + ".dat");
        } else if (ks::os::StampFile(base, stamp)) {
            files_.push_back(base);
        } else {
            return false;
        }
    }
    return true;
}

void DefinitionCache::Look(const datasrc::SystemTables& tables) {
    const std::uint64_t writes = DSSystemTableWritesS();
    if (!files_found_) {
        files_found_ = true;
        usable_ = FindFiles(tables);
    }
    if (!usable_) {
        return;
    }
    // A file changed within the tick of the clock read here may change
    // again within that tick, unseen by the comparison.
    const std::int64_t before = ks::os::NowNanoseconds();
    std::vector<ks::os::FileStamp> stamps(files_.size());
    bool settled = true;
    for (std::size_t i = 0; i < files_.size(); ++i) {
        if (!ks::os::StampFile(files_[i], stamps[i])) {
            stamps[i] = ks::os::FileStamp{};
            settled = false;
        }
        settled = settled && ks::os::SettledStamp(stamps[i], before);
    }
    if (writes != writes_ || stamps != stamps_) {
        kept_.clear();
        writes_ = writes;
        stamps_ = std::move(stamps);
    }
    settled_ = settled;
}

PDSTABLE_S DefinitionCache::Find(DBCHANDLE queue, std::string_view schema, std::string_view name,
                                 std::string& options, bool share) const {
    if (!usable_) {
        return nullptr;
    }
    const auto found = kept_.find(Key(schema, name));
    if (found == kept_.end()) {
        return nullptr;
    }
    options = found->second.options;
    PDSTABLE_S kept = found->second.table.get();
    return share ? DSShareTableS(kept) : DSCopyDefinitionS(queue, kept);
}

void DefinitionCache::Keep(DBCHANDLE queue, std::string_view schema, std::string_view name,
                           PDSTABLE_S table, const std::string& options, bool share) {
    if (!usable_ || !settled_) {
        return;
    }
    PDSTABLE_S kept = nullptr;
    if (share) {
        kept = DSShareTableS(table);
    } else {
        // The copy reports into a queue of its own: a copy that fails is
        // not kept, and the load it follows has succeeded all the same.
        DBCHANDLE scratch = DBCCreateMsgQueueS(queue);
        kept = scratch != nullptr ? DSCopyDefinitionS(scratch, table) : nullptr;
        DBCDestroyMsgQueueS(scratch);
    }
    if (kept != nullptr) {
        kept_[Key(schema, name)] = Kept{std::unique_ptr<DSTABLE_S, FreeTable>(kept), options};
    }
}

}  // namespace ks::catalog
