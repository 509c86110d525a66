// The "DatabaseService" service: connections to a database of its own. A
// connection string starting with "Refuse" gets the session "0" without a
// message, "Fail" a session "0" with the message "08001"; any other opens
// session "1", completed with ";Served=1". Request 3 answers a fixed
// information record whose DECIMAL name is blank. The oversized fault makes
// the session identifier and every name of the record kOversizedText long.
// Request 4 gives the statements "1" and "2", then "0"; 13 and 14 succeed.
#include <string>

#include "tests/peers/service.h"

namespace ks::peers {

namespace {

constexpr const char* kName = "DatabaseService";
constexpr int kConnect = 1;
constexpr int kDisconnect = 2;
constexpr int kConnectInfo = 3;
constexpr int kAllocStatement = 4;
constexpr int kCloseCursor = 13;
constexpr int kFreeStatement = 14;
// Statements a session gives before it refuses with "0".
constexpr int kStatementsMax = 2;

constexpr const char* kInfoNames[] = {"\"",   "BLOB",  "CHAR",   "TINYINT", "SMALLINT", "INTEGER",
                                      "REAL", "FLOAT", "DOUBLE", "NUMERIC", "   "};

constexpr std::size_t kOversizedText = 1000;

void Connect(const std::string& connection, bool oversized, Reply& reply) {
    if (oversized) {
        reply.String(std::string(kOversizedText, '7')).String(connection).NoMessages();
    } else if (connection.starts_with("Refuse")) {
        reply.String("0").String("").NoMessages();
    } else if (connection.starts_with("Fail")) {
        reply.String("0").String("").Message(-1, "08001", 0, "No such database");
    } else {
        reply.String("1").String(connection + ";Served=1").NoMessages();
    }
}

void ConnectInfo(bool oversized, Reply& reply) {
    reply.Long(1).Long(1).Long(0).Long(1).Long(1);
    for (const char* name : kInfoNames) {
        reply.String(oversized ? std::string(kOversizedText, 'N') : std::string(name));
    }
    reply.NoMessages();
}

class DatabaseService : public Service {
  public:
    std::string_view name() const override { return kName; }

    bool Serve(Session& session) override {
        for (;;) {
            const int code = session.ReceiveCode();
            const bool oversized = session.FaultFor(kName, code) == Fault::kOversizedCount;
            Reply reply;
            switch (code) {
                case kConnect:
                    Connect(session.ReceiveString(), oversized, reply);
                    break;
                case kDisconnect:
                    session.ReceiveString();
                    continue;  // no reply
                case kConnectInfo:
                    session.ReceiveString();
                    ConnectInfo(oversized, reply);
                    break;
                case kAllocStatement:
                    session.ReceiveString();
                    reply.String(statements_ < kStatementsMax ? std::to_string(++statements_) : "0")
                        .NoMessages();
                    break;
                case kCloseCursor:
                case kFreeStatement:
                    session.ReceiveString();
                    reply.NoMessages();
                    break;
                default:
                    return false;
            }
            if (!session.ok() || !session.Send(reply, kName, code)) {
                return false;
            }
        }
    }

  private:
    int statements_ = 0;
};

}  // namespace

std::unique_ptr<Service> MakeDatabaseService() {
    return std::make_unique<DatabaseService>();
}

}  // namespace ks::peers
