// Readers of the source and target catalogs into the work tables or a row handler.
#include "generator/cobol/worktables/catalogreaders.h"

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "generator/client/searchpattern.h"
#include "generator/cobol/worktables/declaredtype.h"
#include "generator/cobol/worktables/workstatement.h"
#include "generator/cobol/worktables/worktables.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/odbc/sqltypelist.h"

namespace ks::cobolgen {

namespace {

constexpr std::int32_t kCatalogName = 256;
constexpr std::int32_t kRemarks = 301;
constexpr std::int32_t kCreateParams = 102;

// A filter: no value for an empty one.
struct Filter {
    const KSCHAR_T* text;
    DBCLEN length;
};

Filter FilterOf(std::string_view text) {
    if (text.empty()) {
        return {nullptr, 0};
    }
    return {text.data(), static_cast<DBCLEN>(text.size())};
}

// A work connection for one operation, closed when it goes.
class OwnWorkConnection {
  public:
    explicit OwnWorkConnection(DBCHANDLE queue) : connection_(ConnectWorkDataSource(queue)) {}
    ~OwnWorkConnection() { CloseWorkConnection(connection_); }
    OwnWorkConnection(const OwnWorkConnection&) = delete;
    OwnWorkConnection& operator=(const OwnWorkConnection&) = delete;

    PDBSCONNECTION_S get() const { return connection_; }

  private:
    PDBSCONNECTION_S connection_;
};

// Runs a catalog function of a table (catalog, schema, table filters) and
// hands each row to `read`.
template <typename Call, typename Read>
DBCRETURN ForEachCatalogRow(DBCHANDLE queue, PDBSCONNECTION_S source, Call call, Read read) {
    {
        WorkStatement statement(queue, source);
        read(statement, nullptr);
        if (statement.RunCatalog(call)) {
            while (statement.Fetch() && read(statement, &statement) != 0) {
            }
        }
    }
    return EndOfRows(queue);
}

// The primary key's columns in key order and its name, as the driver names
// them; empty where it names none or cannot say. What the driver answers
// is its own business: the statistics read reports a source that fails.
struct PrimaryKey {
    std::vector<std::string> columns;
    std::string name;
};

PrimaryKey ReadPrimaryKey(PDBSCONNECTION_S source, const Filter& c, const Filter& s,
                          const Filter& n, std::string_view table) {
    DBCHANDLE own = DBCCreateMsgQueueS(nullptr);
    std::vector<std::pair<std::int32_t, std::string>> columns;
    PrimaryKey key;
    ForEachCatalogRow(
        own, source,
        [&](DBCHANDLE q, PDBSSTATEMENT_S statement) {
            return DBSPrimaryKeysS(q, statement, c.text, c.length, s.text, s.length, n.text,
                                   n.length);
        },
        [&](WorkStatement& statement, const WorkStatement* row) {
            if (row == nullptr) {
                for (int i = 0; i < 4; ++i) {
                    statement.ColumnText(kCatalogName);
                }
                statement.ColumnInteger();           // KEY_SEQ
                statement.ColumnText(kCatalogName);  // PK_NAME
                return 1;
            }
            if (row->Text(2) == table) {
                columns.emplace_back(row->Integer(4), row->Text(3));
                key.name = row->Text(5);
            }
            return 1;
        });
    DBCDestroyMsgQueueS(own);
    std::stable_sort(columns.begin(), columns.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [sequence, column] : columns) {
        key.columns.push_back(std::move(column));
    }
    return key;
}

// The columns of the index `name` among `rows`, in key order.
std::vector<std::string> IndexColumns(const std::vector<SourceIndex>& rows,
                                      const std::string& name) {
    std::vector<const SourceIndex*> of;
    for (const SourceIndex& row : rows) {
        if (row.type != 0 && row.non_unique == 0 && row.index_name == name) {
            of.push_back(&row);
        }
    }
    std::stable_sort(of.begin(), of.end(), [](const SourceIndex* a, const SourceIndex* b) {
        return a->ordinal_position < b->ordinal_position;
    });
    std::vector<std::string> columns;
    for (const SourceIndex* row : of) {
        columns.push_back(row->column_name);
    }
    return columns;
}

// Marks the rows of the unique index that is `key`: the one of its name,
// else the first over its columns.
void MarkPrimaryKey(std::vector<SourceIndex>& rows, const PrimaryKey& key) {
    if (key.columns.empty()) {
        return;
    }
    std::string chosen;
    for (const SourceIndex& row : rows) {
        if (row.type == 0 || row.non_unique != 0 ||
            IndexColumns(rows, row.index_name) != key.columns) {
            continue;
        }
        if (chosen.empty() || (!key.name.empty() && row.index_name == key.name)) {
            chosen = row.index_name;
        }
    }
    for (SourceIndex& row : rows) {
        row.primary = !chosen.empty() && row.type != 0 && row.index_name == chosen;
    }
}

}  // namespace

DBCRETURN LoadAvailableObjects(DBCHANDLE queue, PDBSCONNECTION_S source, std::string_view catalog,
                               std::string_view schema, std::string_view name,
                               std::string_view type) {
    OwnWorkConnection work(queue);
    if (work.get() == nullptr) {
        return DBCGetMsgCodeS(queue);
    }
    ClearWorkTable(queue, work.get(), WorkTable::kAvailableObjects);
    const Filter c = FilterOf(catalog), s = FilterOf(schema), n = FilterOf(name),
                 t = FilterOf(type);
    return ForEachCatalogRow(
        queue, source,
        [&](DBCHANDLE q, PDBSSTATEMENT_S statement) {
            return DBSTablesS(q, statement, c.text, c.length, s.text, s.length, n.text, n.length,
                              t.text, t.length);
        },
        [&](WorkStatement& statement, const WorkStatement* row) {
            if (row == nullptr) {
                for (int i = 0; i < 4; ++i) {
                    statement.ColumnText(kCatalogName);
                }
                statement.ColumnText(kRemarks);
                return 1;
            }
            InsertAvailableObject(queue, work.get(),
                                  {row->Text(1), row->Text(2), row->Text(3), row->Text(0)});
            return 1;
        });
}

DBCRETURN ReadSourceColumns(DBCHANDLE queue, PDBSCONNECTION_S source, std::string_view catalog,
                            std::string_view schema, std::string_view table,
                            const RowHandler<SourceColumn>& handler) {
    // Schema and table are patterns here: escaped, and the rows checked
    // against the exact names for drivers that name no escape.
    const std::string escape = ks::client::SearchPatternEscape(source);
    const std::string schema_pattern = ks::client::PatternOfName(schema, escape);
    const std::string table_pattern = ks::client::PatternOfName(table, escape);
    const Filter c = FilterOf(catalog), s = FilterOf(schema_pattern), n = FilterOf(table_pattern);
    return ForEachCatalogRow(
        queue, source,
        [&](DBCHANDLE q, PDBSSTATEMENT_S statement) {
            return DBSColumnsS(q, statement, c.text, c.length, s.text, s.length, n.text, n.length,
                               nullptr, 0);
        },
        [&](WorkStatement& statement, const WorkStatement* row) {
            if (row == nullptr) {
                for (int i = 0; i < 4; ++i) {
                    statement.ColumnText(kCatalogName);
                }
                statement.ColumnInteger();           // DATA_TYPE
                statement.ColumnText(kCatalogName);  // TYPE_NAME
                for (int i = 0; i < 5; ++i) {
                    statement.ColumnInteger();  // COLUMN_SIZE .. NULLABLE
                }
                return 1;
            }
            if (row->Text(2) != table || (!schema.empty() && row->Text(1) != schema)) {
                return 1;
            }
            SourceColumn column;
            column.column_name = row->Text(3);
            column.data_type = static_cast<std::int16_t>(row->Integer(4));
            column.type_name = row->Text(5);
            column.column_size = row->Integer(6);
            column.decimal_digits = static_cast<std::int16_t>(row->Integer(8));
            column.nullable = static_cast<std::int16_t>(row->Integer(10));
            TakeDeclaredType(column);
            return handler(column);
        });
}

bool ColumnsFound(DBCHANDLE queue, const ObjectRow& object, std::size_t columns) {
    if (columns != 0) {
        return true;
    }
    // A read that failed has said why already.
    if (DBCGetMsgCodeS(queue) < 0) {
        return false;
    }
    const std::string reason = ObjectLabel(object) +
                               " has no columns in the source's catalog: it no longer exists or "
                               "cannot be read, and nothing can be written for it.";
    DBCRegisterMsgS(queue, "42S02", 0, DBC_ERROR, reason.c_str());
    return false;
}

DBCRETURN ReadSourceIndexes(DBCHANDLE queue, PDBSCONNECTION_S source, std::string_view catalog,
                            std::string_view schema, std::string_view table,
                            const RowHandler<SourceIndex>& handler) {
    const Filter c = FilterOf(catalog), s = FilterOf(schema), n = FilterOf(table);
    std::vector<SourceIndex> rows;
    const DBCRETURN read = ForEachCatalogRow(
        queue, source,
        [&](DBCHANDLE q, PDBSSTATEMENT_S statement) {
            return DBSStatisticsS(q, statement, c.text, c.length, s.text, s.length, n.text,
                                  n.length);
        },
        [&](WorkStatement& statement, const WorkStatement* row) {
            if (row == nullptr) {
                for (int i = 0; i < 3; ++i) {
                    statement.ColumnText(kCatalogName);
                }
                statement.ColumnInteger();           // NON_UNIQUE
                statement.ColumnText(kCatalogName);  // INDEX_QUALIFIER
                statement.ColumnText(kCatalogName);  // INDEX_NAME
                statement.ColumnInteger();           // TYPE
                statement.ColumnInteger();           // ORDINAL_POSITION
                statement.ColumnText(kCatalogName);  // COLUMN_NAME
                return 1;
            }
            SourceIndex index;
            index.table_schem = row->Text(1);
            index.table_name = row->Text(2);
            index.non_unique = static_cast<std::int16_t>(row->Integer(3));
            index.index_name = row->Text(5);
            index.type = static_cast<std::int16_t>(row->Integer(6));
            index.ordinal_position = static_cast<std::int16_t>(row->Integer(7));
            index.column_name = row->Text(8);
            rows.push_back(std::move(index));
            return 1;
        });
    if (read >= 0) {
        MarkPrimaryKey(rows, ReadPrimaryKey(source, c, s, n, table));
    }
    // The key that names a row comes first, for every writer: the primary
    // key where the driver names one (the catalog lists indexes by name, so
    // a user's unique index may come before it), else the first unique
    // index. Some drivers (SQLite's) list a non-unique index before the
    // unique ones: its columns would become a file's RECORD KEY.
    std::stable_partition(rows.begin(), rows.end(),
                          [](const SourceIndex& index) { return index.primary; });
    std::stable_partition(rows.begin(), rows.end(),
                          [](const SourceIndex& index) { return index.non_unique == 0; });
    std::stable_partition(rows.begin(), rows.end(),
                          [](const SourceIndex& index) { return index.type == 0; });
    for (const SourceIndex& index : rows) {
        if (handler(index) == 0) {
            break;
        }
    }
    return read;
}

DBCRETURN LoadTargetTypes(DBCHANDLE queue, PDBSCONNECTION_S target) {
    OwnWorkConnection work(queue);
    if (work.get() == nullptr) {
        return DBCGetMsgCodeS(queue);
    }
    ClearWorkTable(queue, work.get(), WorkTable::kTypes);
    if (target == nullptr) {
        constexpr ks::odbc::TypeList kList = ks::odbc::TypeList::kQuickwiz;
        for (const ks::odbc::NamedSqlType& type : ks::odbc::NamedSqlTypesOf(kList)) {
            InsertType(queue, work.get(),
                       {type.name, type.code, std::string(ks::odbc::CreateParams(type, kList))});
        }
        return DBCGetMsgCodeS(queue);
    }
    // Auto-increment variants stay out where the type has a plain row; a
    // type the target lists only as auto-incrementing (MariaDB's numbers,
    // which merely may increment) keeps them, rather than falling back to
    // text.
    struct TargetType {
        TypeRow row;
        bool auto_unique;
    };
    std::vector<TargetType> listed;
    ForEachCatalogRow(
        queue, target,
        [](DBCHANDLE q, PDBSSTATEMENT_S statement) { return DBSGetTypeInfoS(q, statement); },
        [&](WorkStatement& statement, const WorkStatement* row) {
            if (row == nullptr) {
                statement.ColumnText(kCatalogName);  // TYPE_NAME
                statement.ColumnInteger();           // DATA_TYPE
                statement.ColumnInteger();           // COLUMN_SIZE
                statement.ColumnText(kCatalogName);  // LITERAL_PREFIX
                statement.ColumnText(kCatalogName);  // LITERAL_SUFFIX
                statement.ColumnText(kCreateParams);
                for (int i = 0; i < 6; ++i) {
                    statement.ColumnInteger();  // NULLABLE .. AUTO_UNIQUE_VALUE
                }
                return 1;
            }
            listed.push_back({{row->Text(0), row->Integer(1), row->Text(5)},
                              !row->IsNull(11) && row->Integer(11) != 0});
            return 1;
        });
    // A target lists its types by SQL type, the closest match to each
    // first; it may list several names for one type (MariaDB's VARCHAR,
    // ENUM and SET) and one name for several types (PostgreSQL's date as
    // DATE and as the ODBC 2 DATE). Each SQL type keeps the first name
    // listed for it, so the lookups by type find that one.
    std::set<std::int32_t> typed;
    for (const TargetType& type : listed) {
        if (typed.count(type.row.odbc_type) != 0) {
            continue;
        }
        const bool plain_listed =
            std::any_of(listed.begin(), listed.end(), [&](const TargetType& other) {
                return !other.auto_unique && other.row.odbc_type == type.row.odbc_type;
            });
        if (!type.auto_unique || !plain_listed) {
            typed.insert(type.row.odbc_type);
            InsertType(queue, work.get(), type.row);
        }
    }
    return DBCGetMsgCodeS(queue);
}

}  // namespace ks::cobolgen
