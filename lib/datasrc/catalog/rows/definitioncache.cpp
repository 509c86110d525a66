#include "lib/datasrc/catalog/rows/definitioncache.h"

#include <string_view>

#include "lib/base/list.h"
#include "lib/datasrc/dsaccess.h"
#include "lib/datasrc/tables/dsconstraint.h"
#include "lib/dbc/dbcstring.h"
#include "lib/dbc/msgqueue.h"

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

// A file changed this recently may change again within the same tick of its
// time, unseen by the comparison; so may one on a server whose clock differs
// a little from ours.
constexpr std::int64_t kSettledNanoseconds = 2'000'000'000;

std::string Key(std::string_view schema, std::string_view name) {
    std::string key(schema);
    key += '\0';
    key += name;
    return key;
}

KSTCHAR_T* CopyText(DBCHANDLE queue, KSHEAP heap, const KSTCHAR_T* text) {
    return text == nullptr ? nullptr : DBCStrAllocS(queue, heap, text, DBC_NTS);
}

// A list of copied names in `heap` for a list of names; null for null.
KSLIST CopyNames(DBCHANDLE queue, KSHEAP heap, KSLIST names, KSLIST into = nullptr) {
    if (names == nullptr) {
        return into;
    }
    KSLIST copy = into != nullptr ? into : ks_lscreate(heap);
    for (void* name = ks_lssetpos(names, KS_LS_FIRST, nullptr); copy != nullptr && name != nullptr;
         name = ks_lssetpos(names, KS_LS_NEXT, nullptr)) {
        ks_lsinsert(copy, KS_LS_TAIL, CopyText(queue, heap, static_cast<KSTCHAR_T*>(name)));
    }
    return copy;
}

// Copies every constraint of `from` into a new list of `to`'s heap.
template <typename Constraint, typename Alloc, typename Fill>
KSLIST CopyConstraints(DBCHANDLE queue, PDSTABLE_S to, KSLIST from, Alloc alloc, Fill fill) {
    if (from == nullptr) {
        return nullptr;
    }
    KSLIST list = ks_lscreate(to->heap);
    for (void* item = ks_lssetpos(from, KS_LS_FIRST, nullptr); list != nullptr && item != nullptr;
         item = ks_lssetpos(from, KS_LS_NEXT, nullptr)) {
        const auto& theirs = *static_cast<const Constraint*>(item);
        Constraint* mine = alloc(queue, to->heap);
        if (mine == nullptr) {
            break;
        }
        mine->constraint_schema = CopyText(queue, to->heap, theirs.constraint_schema);
        mine->constraint_name = CopyText(queue, to->heap, theirs.constraint_name);
        fill(theirs, *mine);
        ks_lsinsert(list, KS_LS_TAIL, mine);
    }
    return list;
}

}  // namespace

PDSTABLE_S CopyDefinition(DBCHANDLE queue, const DSTABLE_S& table) {
    PDSTABLE_S copy = DSCopyTableS(queue, &table);
    if (copy == nullptr) {
        return nullptr;
    }
    KSHEAP heap = copy->heap;
    copy->unique_constraint_list = CopyConstraints<DS_UNIQUE_CONSTRAINT_S>(
        queue, copy, table.unique_constraint_list, DSAllocUniqueConstraintS,
        [&](const DS_UNIQUE_CONSTRAINT_S& theirs, DS_UNIQUE_CONSTRAINT_S& mine) {
            mine.column_list = CopyNames(queue, heap, theirs.column_list, mine.column_list);
            mine.primary_key = theirs.primary_key;
            mine.key = theirs.key;
        });
    copy->referential_constraint_list = CopyConstraints<DS_REFERENTIAL_CONSTRAINT_S>(
        queue, copy, table.referential_constraint_list, DSAllocReferentialConstraintS,
        [&](const DS_REFERENTIAL_CONSTRAINT_S& theirs, DS_REFERENTIAL_CONSTRAINT_S& mine) {
            mine.unique_constraint_schema = CopyText(queue, heap, theirs.unique_constraint_schema);
            mine.unique_constraint_name = CopyText(queue, heap, theirs.unique_constraint_name);
            mine.match_option = CopyText(queue, heap, theirs.match_option);
            mine.update_rule = CopyText(queue, heap, theirs.update_rule);
            mine.delete_rule = CopyText(queue, heap, theirs.delete_rule);
            mine.referencing_column_list = CopyNames(queue, heap, theirs.referencing_column_list,
                                                     mine.referencing_column_list);
        });
    copy->check_constraint_list = CopyConstraints<DS_CHECK_CONSTRAINT_S>(
        queue, copy, table.check_constraint_list, DSAllocCheckConstraintS,
        [&](const DS_CHECK_CONSTRAINT_S& theirs, DS_CHECK_CONSTRAINT_S& mine) {
            mine.check_clause = CopyText(queue, heap, theirs.check_clause);
        });
    if (DBCGetMsgCodeS(queue) == DBC_ERROR) {
        DSFreeTableS(queue, copy);
        return nullptr;
    }
    return copy;
}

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
    const std::int64_t settled_before = ks::os::NowNanoseconds() - kSettledNanoseconds;
    std::vector<ks::os::FileStamp> stamps(files_.size());
    bool settled = true;
    for (std::size_t i = 0; i < files_.size(); ++i) {
        if (!ks::os::StampFile(files_[i], stamps[i])) {
            stamps[i] = ks::os::FileStamp{};
            settled = false;
        }
        settled = settled && stamps[i].mtime < settled_before;
    }
    if (writes != writes_ || stamps != stamps_) {
        kept_.clear();
        writes_ = writes;
        stamps_ = std::move(stamps);
    }
    settled_ = settled;
}

PDSTABLE_S DefinitionCache::Find(DBCHANDLE queue, std::string_view schema, std::string_view name,
                                 std::string& options) const {
    if (!usable_) {
        return nullptr;
    }
    const auto found = kept_.find(Key(schema, name));
    if (found == kept_.end()) {
        return nullptr;
    }
    options = found->second.options;
    return CopyDefinition(queue, *found->second.table);
}

void DefinitionCache::Keep(DBCHANDLE queue, std::string_view schema, std::string_view name,
                           const DSTABLE_S& table, const std::string& options) {
    if (!usable_ || !settled_) {
        return;
    }
    // The copy reports into a queue of its own: a copy that fails is not
    // kept, and the load it follows has succeeded all the same.
    DBCHANDLE scratch = DBCCreateMsgQueueS(queue);
    PDSTABLE_S copy = scratch != nullptr ? CopyDefinition(scratch, table) : nullptr;
    DBCDestroyMsgQueueS(scratch);
    if (copy != nullptr) {
        kept_[Key(schema, name)] = Kept{std::unique_ptr<DSTABLE_S, FreeTable>(copy), options};
    }
}

}  // namespace ks::catalog
