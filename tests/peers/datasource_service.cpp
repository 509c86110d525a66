// The "DataSource" service: the catalog requests of the data-source
// protocol, carried out by the library's own in-process catalog on catalogs
// below the server's root, so that a catalog reached through the server and
// one opened in process give the same results; and the name requests, by a
// naming rule of the service's own (datasource_names.h).
//
// The version the service announces is the number in the file
// "datasource.version" of the root (3 without one). Catalogs a connection
// opened are known by the names "1", "2", ... and closed when it ends. The
// "Qualifier" of catalog attributes is a directory below the root (the root
// itself without one): an absolute one or one with ".." is refused.
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include "lib/datasrc/catalog/dscatalog.h"
#include "lib/datasrc/tables/dsprotocol.h"
#include "lib/datasrc/tables/dstable_wire.h"
#include "lib/dbc/strings/attr.h"
#include "lib/dbc/messages/dbcheap.h"
#include "lib/dbc/strings/dbcstring.h"
#include "lib/dbc/messages/msgqueue.h"
#include "tests/peers/datasource_names.h"
#include "tests/peers/datasource_table.h"
#include "tests/peers/rooted.h"
#include "tests/peers/service.h"

namespace ks::peers {

namespace {

constexpr const char* kName = "DataSource";
constexpr const char* kVersionFile = "datasource.version";
constexpr int kDefaultVersion = 3;
constexpr DBCLEN kAttributesMax = 4096;

using Request = ks::datasrc::DataSourceRequest;

// A definition received from the client, freed at the end of the request.
class ReceivedTable {
  public:
    // Reads the definition from the connection on construction, so the place of the declaration
    // among the other Receive calls must match the field order of the request. Messages of the
    // reading go to the session's queue, not to the one sent with the reply.
    explicit ReceivedTable(Session& session)
        : table_(DSReceiveTableS(session.queue(), session.connection(), nullptr)) {}
    ~ReceivedTable() { DSFreeTableS(nullptr, table_); }
    // The destructor frees table_, so a copy would free the same definition twice.
    ReceivedTable(const ReceivedTable&) = delete;
    ReceivedTable& operator=(const ReceivedTable&) = delete;
    PDSTABLE_S get() const { return table_; }

  private:
    PDSTABLE_S table_;
};

// Holds the state of one connection: the catalogs it opened and the counter that names them. Serve
// loops over requests, Answer handles those that need no open catalog, and AnswerOnCatalog those
// that begin with a catalog's name.
class DataSourceService : public Service {
  public:
    explicit DataSourceService() = default;
    // Closes what the client left open. kCloseCatalog erases its entry, so no catalog is closed a
    // second time here.
    ~DataSourceService() override {
        for (const auto& [name, catalog] : catalogs_) {
            DSCloseCatalogLocalS(nullptr, catalog);
        }
    }
    std::string_view name() const override { return kName; }

    // Leaves the loop only with false, on which ServeConnection ends the connection; once chosen,
    // this service keeps the connection to its end.
    bool Serve(Session& session) override {
        for (;;) {
            const int code = session.ReceiveCode();
            if (code < 0) {
                return false;
            }
            Reply reply;
            // The reply is built completely before anything is sent. The check of ok() after
            // Answer keeps a request that was cut short while its fields were read from being
            // answered.
            if (!Answer(session, static_cast<Request>(code), reply) || !session.ok() ||
                !session.Send(reply, kName, code)) {
                return false;
            }
        }
    }

  private:
    static int AnnouncedVersion(const Session& session) {
        // Opened anew for each request, so a test can change the version while the server runs.
        std::ifstream file(session.root() / kVersionFile);
        int version = kDefaultVersion;
        file >> version;
        // A failed extraction can overwrite version with 0, so the stream's state decides and not
        // the number. A file ending right after its digits still counts as read, because reaching
        // the end sets only eofbit.
        return file ? version : kDefaultVersion;
    }

    // The open catalog a request names; null with a message for a name this
    // connection did not give.
    DBCHANDLE Catalog(const std::string& name, DBCHANDLE queue) const {
        // Names start at "1", so the "0" sent for a failed open is never found here and gets the
        // message.
        const auto found = catalogs_.find(name);
        if (found == catalogs_.end()) {
            DBCRegisterMsgS(queue, "HY000", 0, DBC_ERROR, "Invalid catalog handle ", name.c_str());
            return nullptr;
        }
        return found->second;
    }

    // Reads the request's fields and builds its reply; false for a request
    // the service does not know.
    bool Answer(Session& session, Request code, Reply& reply) {
        // Local to the request, so that messages of an earlier request do not turn up in this
        // reply.
        WorkQueue work;
        switch (code) {
            case Request::kQueryVersion:
                reply.Long(AnnouncedVersion(session));
                break;
            case Request::kSetVersion:
                // The client's version is read and dropped: it changes nothing here, but left
                // unread it would be taken for the next request code.
                session.ReceiveLong();
                break;
            // The name requests come on a connection of their own, after
            // the service's name and without the versions.
            case Request::kFileNameOfTable:
                AnswerFileNameOfTable(session, reply, work);
                // Returns instead of breaking because the function has already appended the
                // messages; the call after the switch would append them again.
                return true;
            case Request::kTableOfFileName:
                AnswerTableOfFileName(session, reply, work);
                return true;
            case Request::kCreateCatalog:
            case Request::kDropCatalog: {
                const auto attributes = Rooted(session, session.ReceiveString(), work);
                // When Rooted gives no attributes, the catalog call is skipped and the reply
                // consists of the messages in work.
                if (attributes) {
                    (code == Request::kCreateCatalog ? DSCreateCatalogLocalS : DSDropCatalogLocalS)(
                        work, attributes->c_str(), DBC_NTS);
                }
                break;
            }
            case Request::kOpenCatalog: {
                const auto attributes = Rooted(session, session.ReceiveString(), work);
                DBCHANDLE catalog =
                    attributes ? DSOpenCatalogLocalS(work, attributes->c_str(), DBC_NTS) : nullptr;
                std::string name = "0";
                // The counter moves only on success and never goes back: open, close and open
                // again gives "1" and then "2", so a name the client kept from a closed catalog
                // cannot reach a newer one.
                if (catalog != nullptr) {
                    name = std::to_string(++opened_);
                    catalogs_[name] = catalog;
                }
                reply.String(name);
                break;
            }
            case Request::kCloseCatalog: {
                const std::string name = session.ReceiveString();
                if (DBCHANDLE catalog = Catalog(name, work)) {
                    DSCloseCatalogLocalS(work, catalog);
                    // Erased along with the closing, or the destructor would close the handle
                    // again and a later request could still find it.
                    catalogs_.erase(name);
                }
                break;
            }
            case Request::kSysTableDefinition: {
                // This request carries catalog attributes instead of an open catalog's name, which
                // is why it is handled here and not in AnswerOnCatalog.
                const auto attributes = Rooted(session, session.ReceiveString(), work);
                const std::string table = session.ReceiveString();
                PDSTABLE_S definition =
                    attributes ? DSGetSysTableDefinitionLocalS(work, attributes->c_str(), DBC_NTS,
                                                               table.c_str(), DBC_NTS)
                               : nullptr;
                // The definition must be written before it is freed. A null one becomes the number
                // 0, so the client gets an answer in either case.
                AppendTable(reply, definition);
                DSFreeTableS(nullptr, definition);
                break;
            }
            default:
                // Every other code goes on, unknown ones included; AnswerOnCatalog appends the
                // messages itself and returns false for a code it does not know.
                return AnswerOnCatalog(session, code, reply, work);
        }
        // Messages come after the result fields, so a case must add its results before it breaks.
        reply.Messages(work);
        return true;
    }

    // The requests that start with a catalog's name.
    bool AnswerOnCatalog(Session& session, Request code, Reply& reply, DBCHANDLE work) {
        // Read ahead of the switch because it is the first field of all these requests; the cases
        // read only what follows it.
        const std::string name = session.ReceiveString();
        switch (code) {
            case Request::kUpdateCatalog:
                if (DBCHANDLE catalog = Catalog(name, work)) {
                    DSUpdateCatalogLocalS(work, catalog);
                }
                break;
            case Request::kCreateTableDefinition: {
                // The definition and the attributes are read before the catalog is looked up. With
                // an unknown name the request is still consumed whole, and the connection stands
                // at the next request code. The other cases with further fields keep this order
                // too.
                ReceivedTable table(session);
                const std::string attributes = session.ReceiveString();
                if (DBCHANDLE catalog = Catalog(name, work)) {
                    DSCreateTableDefinitionLocalS(work, catalog, table.get(), attributes.c_str(),
                                                  DBC_NTS);
                }
                break;
            }
            case Request::kLoadTableDefinition: {
                const std::string schema = session.ReceiveString();
                const std::string table = session.ReceiveString();
                // Filled with zeros so that it reads as an empty string when the catalog is
                // unknown and nothing is loaded. The string keeps a terminator of its own behind
                // the 4096 characters.
                std::string attributes(kAttributesMax, '\0');
                PDSTABLE_S definition = nullptr;
                if (DBCHANDLE catalog = Catalog(name, work)) {
                    definition = DSLoadTableDefinitionLocalS(work, catalog, schema.c_str(), DBC_NTS,
                                                             table.c_str(), DBC_NTS,
                                                             attributes.data(), kAttributesMax);
                }
                AppendTable(reply, definition);
                // Passed through c_str() to stop at the first zero; the string itself would count
                // all 4096 characters.
                reply.String(attributes.c_str());
                DSFreeTableS(nullptr, definition);
                break;
            }
            case Request::kDropTableDefinition:
            case Request::kReorgTableDefinition: {
                const std::string schema = session.ReceiveString();
                const std::string table = session.ReceiveString();
                // Dropping and reorganizing take the same arguments, so only the function called
                // depends on the code, and both replies hold just messages.
                if (DBCHANDLE catalog = Catalog(name, work)) {
                    (code == Request::kDropTableDefinition ? DSDropTableDefinitionLocalS
                                                           : DSReorgTableDefinitionLocalS)(
                        work, catalog, schema.c_str(), DBC_NTS, table.c_str(), DBC_NTS);
                }
                break;
            }
            case Request::kCreateTableFile:
            case Request::kDropTableFile:
            case Request::kNumTableRows: {
                ReceivedTable table(session);
                // Looked up once for all three requests, since each failed lookup registers a
                // message.
                DBCHANDLE catalog = Catalog(name, work);
                long rows = 0;
                if (catalog != nullptr && code == Request::kCreateTableFile) {
                    DSCreateTableFileLocalS(work, catalog, table.get());
                } else if (catalog != nullptr && code == Request::kDropTableFile) {
                    DSDropTableFileLocalS(work, catalog, table.get());
                } else if (catalog != nullptr) {
                    // With the two codes above ruled out, only kNumTableRows gets here.
                    rows = DSNumTableRowsLocalS(work, catalog, table.get());
                }
                // Only the count has a result field. It is sent even for an unknown catalog, as 0,
                // so that the client finds the messages where it expects them.
                if (code == Request::kNumTableRows) {
                    reply.Long(rows);
                }
                break;
            }
            case Request::kVerifyTableMode: {
                const std::string schema = session.ReceiveString();
                const std::string table = session.ReceiveString();
                const std::string grantee = session.ReceiveString();
                const std::string mode = session.ReceiveString();
                // Stays 0, not allowed, when the catalog is unknown.
                int allowed = 0;
                if (DBCHANDLE catalog = Catalog(name, work)) {
                    allowed = DSVerifyTableModeLocalS(work, catalog, schema.c_str(), DBC_NTS,
                                                      table.c_str(), DBC_NTS, grantee.c_str(),
                                                      DBC_NTS, mode.c_str(), DBC_NTS);
                }
                reply.Long(allowed);
                break;
            }
            case Request::kCreateSchema:
            case Request::kDropSchema:
            case Request::kLoadSchema:
                // The catalog may be null here; AnswerSchema still reads the rest of the request
                // and then skips the catalog call.
                AnswerSchema(session, code, reply, Catalog(name, work), work);
                break;
            case Request::kReorgTableDefinitions:
                if (DBCHANDLE catalog = Catalog(name, work)) {
                    DSReorgTableDefinitionsLocalS(work, catalog);
                }
                break;
            default:
                return false;
        }
        reply.Messages(work);
        return true;
    }

    static void AnswerSchema(Session& session, Request code, Reply& reply, DBCHANDLE catalog,
                             DBCHANDLE work) {
        // The schema record, loaded or received, is placed on this heap and goes with it, so there
        // is no freeing of single records. The heap has to outlast AppendSchema and the catalog
        // calls.
        KSHEAP heap = DBCCreateHeapS(work, 1024);
        if (code == Request::kLoadSchema) {
            const std::string schema_name = session.ReceiveString();
            PDS_SCHEMA_S schema =
                catalog != nullptr
                    ? DSLoadSchemaLocalS(work, catalog, heap, schema_name.c_str(), DBC_NTS)
                    : nullptr;
            AppendSchema(reply, schema);
        } else {
            // Read even without a catalog, to use up the request. A record that could not be
            // received is null and is not passed on.
            PDS_SCHEMA_S schema =
                DSReceiveSchemaS(session.queue(), session.connection(), nullptr, heap);
            if (catalog != nullptr && schema != nullptr) {
                (code == Request::kCreateSchema ? DSCreateSchemaLocalS : DSDropSchemaLocalS)(
                    work, catalog, schema);
            }
        }
        DBCDestroyHeapS(heap);
    }

    // Owns the open handles: an entry is added by kOpenCatalog and removed by kCloseCatalog, and
    // the destructor closes the rest.
    std::map<std::string, DBCHANDLE> catalogs_;
    int opened_ = 0;
};

}  // namespace

// ServeConnection calls this for each connection, so catalog names and their numbering are not
// shared between clients.
std::unique_ptr<Service> MakeDataSourceService() {
    return std::make_unique<DataSourceService>();
}

}  // namespace ks::peers
