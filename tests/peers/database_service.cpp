// The "DatabaseService" service: sessions on real databases, reached through
// the database client layer's local (ODBC) connections. A session is opened
// with an ODBC connection string; "Refuse..." gets the session "0" without
// a message and "Fail..." the session "0" with the message "08001". Each
// request runs the client layer's operation on the session's connection or
// statement and answers with its results and the messages it left.
//
// Statements are numbered "1", "2", ... per service; a service holds at most
// kStatementsMax at a time and answers "0" beyond. The oversized fault makes
// the session identifier and the information's names 1000 characters long
// (a session is also known by its first 32 characters), a described binding
// array 3 entries longer than its capacity with longer names, and fetched
// texts and binary values longer than their buffers.
#include <map>
#include <memory>
#include <string>

#include "generator/client/dbsclient.h"
#include "lib/dbc/messages/msgqueue.h"
#include "tests/peers/database_values.h"
#include "tests/peers/service.h"

namespace ks::peers {

namespace {

constexpr const char* kName = "DatabaseService";
enum Request {
    kConnect = 1,
    kDisconnect,
    kConnectInfo,
    kAllocStatement,
    kExecDirect,
    kPrepare,
    kDescribeParams,
    kDescribeColumns,
    kBindParams,
    kBindColumns,
    kExecute,
    kFetch,
    kCloseCursor,
    kFreeStatement,
    kTables,
};
constexpr std::size_t kStatementsMax = 16;
constexpr std::size_t kOversizedText = 1000;
constexpr int kOversizedEntries = 3;
constexpr std::size_t kIdentifierKept = 32;
constexpr DBCLEN kCompletedMax = 2048;

// A message queue of the service's own, emptied into each reply.
class Queue {
  public:
    Queue() : handle_(DBCCreateMsgQueueS(nullptr)) {}
    ~Queue() { DBCDestroyMsgQueueS(handle_); }
    Queue(const Queue&) = delete;
    Queue& operator=(const Queue&) = delete;
    operator DBCHANDLE() const { return handle_; }

    // The queue image: the overall code and every record; the queue is empty after.
    void MoveInto(Reply& reply) {
        reply.Long(DBCGetMsgCodeS(handle_));
        DBCRETURN code = 0;
        char state[6] = {};
        std::int32_t native = 0;
        char text[512] = {};
        while (DBCQueryMsgS(handle_, &code, state, &native, text, sizeof text, nullptr) == 0) {
            reply.Long(0).Long(code).String(state).Long(native).String(text);
        }
        reply.Long(100);
        DBCFreeMsgsS(handle_);
    }

  private:
    DBCHANDLE handle_;
};

struct Statement {
    PDBSSTATEMENT_S handle = nullptr;
    OwnedBindings params;
    OwnedBindings columns;
};

// One catalog name of the tables request: null, or the text.
struct CatalogName {
    bool null = true;
    std::string text;
};

class DatabaseService : public Service {
  public:
    ~DatabaseService() override {
        for (auto& [id, stmt] : statements_) {
            DBSFreeStatementS(queue_, stmt.handle);
        }
        for (auto& [id, conn] : sessions_) {
            DBSDisconnectS(queue_, conn);
        }
    }

    std::string_view name() const override { return kName; }

    bool Serve(Session& session) override {
        for (;;) {
            const int code = session.ReceiveCode();
            oversized_ = session.FaultFor(kName, code) == Fault::kOversizedCount;
            Reply reply;
            if (code == kDisconnect) {
                Disconnect(session.ReceiveString());
                continue;  // no reply
            }
            if (!Answer(session, code, reply) || !session.ok()) {
                return false;
            }
            queue_.MoveInto(reply);
            if (!session.Send(reply, kName, code)) {
                return false;
            }
        }
    }

  private:
    // Reads request `code` and writes its reply but the queue image; false
    // for a request the service does not know or cannot read.
    bool Answer(Session& session, int code, Reply& reply) {
        if (code == kConnect) {
            Connect(session.ReceiveString(), reply);
            return true;
        }
        const std::string id = session.ReceiveString();
        if (code == kConnectInfo) {
            Info(SessionOf(id), reply);
            return true;
        }
        if (code == kAllocStatement) {
            Allocate(SessionOf(id), reply);
            return true;
        }
        if (code < kExecDirect || code > kTables) {
            return false;
        }
        Statement* stmt = Find(id);
        return Run(session, code, stmt, reply);
    }

    bool Run(Session& session, int code, Statement* stmt, Reply& reply) {
        PDBSSTATEMENT_S handle = stmt != nullptr ? stmt->handle : nullptr;
        Statement scratch;
        Statement& s = stmt != nullptr ? *stmt : scratch;
        switch (code) {
            case kExecDirect: {
                const std::string sql = session.ReceiveString();
                if (!s.params.ReceiveValues(session)) {
                    return false;
                }
                DBSExecDirectS(queue_, handle, sql.c_str(), DBC_NTS);
                break;
            }
            case kPrepare:
                DBSPrepareS(queue_, handle, session.ReceiveString().c_str(), DBC_NTS);
                break;
            case kDescribeParams:
            case kDescribeColumns: {
                OwnedBindings described;
                described.Receive(session);
                if (code == kDescribeParams) {
                    DBSDescribeParamsS(queue_, handle, described.array());
                } else {
                    DBSDescribeColumnsS(queue_, handle, described.array());
                }
                described.SendDescribed(reply, oversized_ ? kOversizedEntries : 0,
                                        oversized_ ? kOversizedText : 0);
                break;
            }
            case kBindParams:
                s.params.Receive(session);
                DBSBindParamsS(queue_, handle, s.params.array());
                break;
            case kBindColumns:
                s.columns.Receive(session);
                DBSBindColumnsS(queue_, handle, s.columns.array());
                break;
            case kExecute:
                if (!s.params.ReceiveValues(session)) {
                    return false;
                }
                DBSExecuteS(queue_, handle);
                break;
            case kFetch: {
                const DBCRETURN result = DBSFetchS(queue_, handle);
                if (result >= 0 && result != DBC_NO_DATA && handle != nullptr) {
                    s.columns.SendValues(reply, oversized_ ? kOversizedText : 0);
                } else {
                    reply.Long(0);  // no row: the client's buffers stay as they are
                }
                break;
            }
            case kCloseCursor:
                DBSCloseCursorS(queue_, handle);
                break;
            case kFreeStatement:
                Free(stmt);
                break;
            case kTables: {
                CatalogName names[4];
                for (CatalogName& name : names) {
                    name.null = session.ReceiveLong() != 0;
                    session.ReceiveLong();  // the length: the string's own is the same
                    name.text = session.ReceiveString();
                }
                if (!s.params.ReceiveValues(session)) {
                    return false;
                }
                const auto text = [](const CatalogName& n) {
                    return n.null ? nullptr : n.text.c_str();
                };
                DBSTablesS(queue_, handle, text(names[0]), DBC_NTS, text(names[1]), DBC_NTS,
                           text(names[2]), DBC_NTS, text(names[3]), DBC_NTS);
                break;
            }
        }
        if (stmt == nullptr && code != kFreeStatement) {
            DBCRegisterMsgS(queue_, "HY010", 0, DBC_ERROR, "No such statement");
        }
        return true;
    }

    void Connect(const std::string& connection, Reply& reply) {
        if (connection.starts_with("Refuse")) {
            reply.String("0").String("");
            return;
        }
        if (connection.starts_with("Fail")) {
            reply.String("0").String("");
            DBCRegisterMsgS(queue_, "08001", 0, DBC_ERROR, "No such database");
            return;
        }
        std::string completed(kCompletedMax, '\0');
        PDBSCONNECTION_S conn = DBSConnectS(queue_, "", 0, connection.c_str(), DBC_NTS,
                                            completed.data(), kCompletedMax);
        if (conn == nullptr) {
            reply.String("0").String("");
            return;
        }
        std::string id = std::to_string(++last_session_);
        if (oversized_) {
            id.resize(kOversizedText, '7');
        }
        sessions_[id] = conn;
        reply.String(id).String(completed.c_str());
    }

    void Disconnect(const std::string& id) {
        for (auto it = sessions_.begin(); it != sessions_.end(); ++it) {
            if (Names(it->first, id)) {
                DBSDisconnectS(queue_, it->second);
                sessions_.erase(it);
                break;
            }
        }
        DBCFreeMsgsS(queue_);
    }

    void Info(PDBSCONNECTION_S conn, Reply& reply) {
        PDBSINFO_S info = DBSGetConnectInfoS(queue_, conn);
        reply.Long(info != nullptr);
        if (info == nullptr) {
            return;
        }
        for (KSBYTE_T flag :
             {info->createtable, info->tableconstraints, info->createindex, info->dropindex}) {
            reply.Long(flag);
        }
        for (const KSCHAR_T* name :
             {info->quotechar, info->binaryname, info->charname, info->tinyintname,
              info->smallintname, info->integername, info->realname, info->floatname,
              info->doublename, info->numericname, info->decimalname}) {
            reply.String(oversized_ ? std::string(kOversizedText, 'N')
                                    : std::string(name != nullptr ? name : ""));
        }
    }

    void Allocate(PDBSCONNECTION_S conn, Reply& reply) {
        PDBSSTATEMENT_S handle = statements_.size() < kStatementsMax && conn != nullptr
                                     ? DBSAllocStatementS(queue_, conn)
                                     : nullptr;
        if (handle == nullptr) {
            reply.String("0");
            return;
        }
        const std::string id = std::to_string(++last_statement_);
        statements_[id].handle = handle;
        reply.String(id);
    }

    void Free(Statement* stmt) {
        for (auto it = statements_.begin(); it != statements_.end(); ++it) {
            if (&it->second == stmt) {
                DBSFreeStatementS(queue_, stmt->handle);
                statements_.erase(it);
                return;
            }
        }
    }

    // A session is also known by the identifier a client cut to its buffer.
    static bool Names(const std::string& id, const std::string& sent) {
        return !sent.empty() &&
               (id == sent || (sent.size() == kIdentifierKept && id.starts_with(sent)));
    }

    PDBSCONNECTION_S SessionOf(const std::string& id) {
        for (auto& [known, conn] : sessions_) {
            if (Names(known, id)) {
                return conn;
            }
        }
        return nullptr;
    }

    Statement* Find(const std::string& id) {
        auto it = statements_.find(id);
        return it != statements_.end() ? &it->second : nullptr;
    }

    Queue queue_;
    std::map<std::string, PDBSCONNECTION_S> sessions_;
    std::map<std::string, Statement> statements_;
    int last_session_ = 0;
    int last_statement_ = 0;
    bool oversized_ = false;
};

}  // namespace

std::unique_ptr<Service> MakeDatabaseService() {
    return std::make_unique<DatabaseService>();
}

}  // namespace ks::peers
