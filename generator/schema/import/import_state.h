// The state of the import of one record description and the steps that
// share it: the fields, RENAMES entries, redefinitions and keys.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "generator/repository/tlmdb.h"
#include "generator/schema/copybook/cbl_parser.h"
#include "generator/schema/import/derivation.h"
#include "generator/repository/lookup.h"
#include "generator/library/record_text.h"
#include "lib/dbc/messages/msgqueue.h"

namespace ks::schema {

using ks::library::PutText;
using ks::repository::CollectRow;
using ks::repository::Found;

// The nodes of one parse in list order, with the data items below each
// node in list order.
struct SourceNodes {
    std::vector<const CBLNODE*> all;
    std::unordered_map<const CBLNODE*, std::vector<const CBLNODE*>> members;

    explicit SourceNodes(CBLPARSER* parser);
    const std::vector<const CBLNODE*>& MembersOf(const CBLNODE* node) const;
};

struct RecordImport {
    RecordImport(DBCHANDLE q, PDBSCONNECTION_S r, const SourceNodes& n)
        : queue(q), repository(r), nodes(n) {}

    DBCHANDLE queue;
    PDBSCONNECTION_S repository;
    const SourceNodes& nodes;
    TLMDB_FILE_S file{};
    const CBLNODE* record = nullptr;
    std::int32_t sequence = 0;
    std::int32_t filler = 0;
    std::int32_t redefinition = 0;
    bool use_column_name = false;
    bool use_sql_type = false;
    bool use_generate = false;
    TypeOverrides overrides;
};

// True when the queue holds an error.
bool HasError(DBCHANDLE queue);

// The value of a repository attribute, `fallback` when it is missing.
std::string Attribute(DBCHANDLE queue, PDBSCONNECTION_S repository, const char* name,
                      std::size_t size, const std::string& fallback = {});
// An attribute that is on only when its value is "YES".
bool Switch(DBCHANDLE queue, PDBSCONNECTION_S repository, const char* name);

// The names of the items enclosing `item`, nearest first, up to and
// including the level-01 record (`stop_below_record` leaves it out).
std::vector<std::string> EnclosingNames(const CBLNODE* item, bool stop_below_record);

// The enclosing names of `item` joined with ".": its qualifier.
std::string QualifierOf(const CBLNODE* item);

// Copies the descriptor and record names of the file record into a record
// of the repository that begins with them.
template <typename Record>
void CopyRecordKey(Record& target, const TLMDB_FILE_S& file) {
    static_assert(sizeof target.FILE_DESCRIPTOR == sizeof file.FILE_DESCRIPTOR &&
                  sizeof target.RECORD == sizeof file.RECORD);
    std::memcpy(target.FILE_DESCRIPTOR, file.FILE_DESCRIPTOR, sizeof file.FILE_DESCRIPTOR);
    std::memcpy(target.RECORD, file.RECORD, sizeof file.RECORD);
}

// The fields of the record, then its RENAMES entries and redefinitions.
void ImportRecordFields(RecordImport& state);
void ImportRenames(RecordImport& state);
void ImportRedefinitions(RecordImport& state);
// The keys of every SELECT entry of the source.
void ImportKeys(DBCHANDLE queue, PDBSCONNECTION_S repository, const SourceNodes& nodes);

}  // namespace ks::schema
