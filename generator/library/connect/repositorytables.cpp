// The repository tables in the database a connection reaches: found by TLM_FILES, made if missing.
#include "generator/library/connect/repositorytables.h"

#include "generator/library/catalogrows.h"
#include "generator/repository/tlmdb.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/dbc/messages/ownqueue.h"

namespace ks::library {

// Looks up TLM_FILES in the catalog and, when asked, creates the repository tables through one
// connection and hands back a second. The lookup keeps its messages in a queue of its own.
bool LacksRepositoryTables(PDBSCONNECTION_S database) {
    ks::dbc::OwnQueue own;
    int tables = 0;
    const bool listed = EachCatalogRow(
        own, database, 3,
        [&](PDBSSTATEMENT_S statement) {
            return DBSTablesS(own, statement, nullptr, 0, nullptr, 0, "TLM_FILES", DBC_NTS,
                              nullptr, 0);
        },
        [&](const CatalogRows&) {
            ++tables;
            return false;
        });
    // An empty listing counts only if the listing succeeded, so a failed one never leads to
    // creation.
    return listed && tables == 0;
}

PDBSCONNECTION_S WithRepositoryTables(DBCHANDLE queue, PDBSCONNECTION_S repository, bool create) {
    if (repository == nullptr || !create) {
        return repository;
    }
    TLMDBCreateCatalog(queue, repository);
    // The connection passed in ends here; only the returned one may be used afterwards.
    TLMDBDisconnect(queue, repository);
    return DBCGetMsgCodeS(queue) < 0 ? nullptr : TLMDBConnect(queue);
}

}  // namespace ks::library
