// Arbitrary statements executed over rows: a catalog of temporary files with
// three small tables (made once, in a private directory) takes each input
// as a statement of the in-process data-access client, which is prepared,
// executed and fetched to its end. After a statement that is no SELECT the
// tables get their rows back (and are made again if it dropped them). A
// statement that reads the tables more than five times is skipped, so that
// no input runs for long on a product of tables. A crash, a hang, a leak or
// undefined behaviour is a finding; refusals and errors are not.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "lib/base/platform/files/tempfile.h"
#include "lib/brisant/client.h"
#include "lib/dbc/messages/msgqueue.h"

namespace {

struct TableSetup {
    const char* name;
    const char* create;
    const char* rows[4];
};

constexpr TableSetup kTables[] = {
    {"KA",
     "CREATE TABLE KA (ID INTEGER PRIMARY KEY, NAME CHAR(10), AMT DOUBLE, D DATE)",
     {"INSERT INTO KA (ID, NAME, AMT, D) VALUES (1, 'ann', 1.5, {d '2024-02-29'})",
      "INSERT INTO KA (ID, NAME, AMT, D) VALUES (2, 'bob', -2147483648, {d '1999-12-31'})",
      "INSERT INTO KA (ID, NAME, AMT) VALUES (3, NULL, 1e308)",
      "INSERT INTO KA (ID, NAME, AMT) VALUES (2147483647, 'max', 0)"}},
    {"KB",
     "CREATE TABLE KB (ID INTEGER DUPLICATE, KA INTEGER, T TIME, S SMALLINT)",
     {"INSERT INTO KB (ID, KA, T, S) VALUES (1, 1, {t '23:59:59'}, 32767)",
      "INSERT INTO KB (ID, KA, T, S) VALUES (1, 2, {t '00:00:00'}, -32768)",
      "INSERT INTO KB (ID, KA) VALUES (2, NULL)", "INSERT INTO KB (ID, KA) VALUES (3, 3)"}},
    {"KC",
     "CREATE TABLE KC (CODE CHAR(4) PRIMARY KEY, N NUMERIC(9,2), TS TIMESTAMP)",
     {"INSERT INTO KC (CODE, N, TS) VALUES ('a', 9999999.99, {ts '2000-02-29 12:00:00'})",
      "INSERT INTO KC (CODE, N) VALUES ('b', -1)", "INSERT INTO KC (CODE) VALUES ('')",
      "INSERT INTO KC (CODE, N) VALUES ('zz', 0.01)"}},
};

class Catalog {
  public:
    Catalog() : queue_(DBCCreateMsgQueueS(nullptr)) {
        const std::string attributes =
            "Qualifier=" + dir_.path() + ";FileType=Temp;Layout=Version5";
        BNCreateCatalogS(queue_, "", 0, nullptr, 0, attributes.c_str(), DBC_NTS);
        location_ = BNConnectS(queue_, nullptr, "", 0, nullptr, 0, attributes.c_str(), DBC_NTS);
        DBCFreeMsgsS(queue_);
        for (const TableSetup& table : kTables) {
            Run(table.create);
        }
        Restore();
    }

    // Ends the connection as an application does, so that what its session
    // keeps open (the tables' read handles) is closed before the leak check.
    ~Catalog() {
        if (location_ != nullptr) {
            BNDisconnectS(queue_, location_);
        }
        DBCDestroyMsgQueueS(queue_);
    }

    Catalog(const Catalog&) = delete;
    Catalog& operator=(const Catalog&) = delete;

    // Every row of the tables as they were made, the tables made again where
    // they are missing.
    void Restore() {
        for (const TableSetup& table : kTables) {
            if (!Run(std::string("DELETE FROM ") + table.name)) {
                Run(table.create);
            }
            for (const char* row : table.rows) {
                Run(row);
            }
        }
    }

    // Prepares, executes and fetches `sql` to its end; whether no error came.
    bool Run(std::string_view sql) {
        DBCHANDLE statement =
            BNPrepareS(queue_, location_, sql.data(), static_cast<DBCLEN>(sql.size()),
                       "FileType=Temp;MaxRows=1000", DBC_NTS);
        if (statement != nullptr) {
            BNExecuteS(queue_, statement);
            if (BNNumResultColsS(queue_, statement) > 0) {
                while (BNFetchS(queue_, statement) != nullptr) {
                }
            }
        }
        const bool ok = DBCGetMsgCodeS(queue_) >= 0 || DBCGetMsgCodeS(queue_) == DBC_NO_DATA;
        if (statement != nullptr) {
            BNFreeStatementHandleS(queue_, statement);
        }
        DBCFreeMsgsS(queue_);
        return ok;
    }

  private:
    ks::os::ScopedTempDirectory dir_{"ksexecfuzz"};
    DBCHANDLE queue_;
    DBCHANDLE location_ = nullptr;
};

bool IsNamePart(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

// How often the text names one of the tables as a table, in any letter
// case: as a word of its own, neither a qualifier nor a qualified name.
std::size_t TableReferences(std::string_view text) {
    std::string upper(text);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    std::size_t references = 0;
    for (const TableSetup& table : kTables) {
        const std::string_view name = table.name;
        for (std::size_t at = upper.find(name); at != std::string::npos;
             at = upper.find(name, at + 1)) {
            const std::size_t end = at + name.size();
            const char before = at > 0 ? upper[at - 1] : ' ';
            const std::size_t next = upper.find_first_not_of(" \t\r\n", end);
            const bool qualifier = next != std::string::npos && upper[next] == '.';
            if (!IsNamePart(before) && before != '.' &&
                (end == upper.size() || !IsNamePart(upper[end])) && !qualifier) {
                ++references;
            }
        }
    }
    return references;
}

bool IsSelect(std::string_view text) {
    const std::size_t start = text.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos || text.size() - start < 6) {
        return false;
    }
    std::string word(text.substr(start, 6));
    std::transform(word.begin(), word.end(), word.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return word == "SELECT";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Catalog catalog;
    const std::string_view sql(reinterpret_cast<const char*>(data), size);
    if (TableReferences(sql) > 5) {
        return 0;
    }
    catalog.Run(sql);
    if (!IsSelect(sql)) {
        catalog.Restore();
    }
    return 0;
}
