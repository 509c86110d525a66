/*
 * Answers the two name requests of the data-source protocol. Each answer takes the request's
 * fields off the connection in their order, then either derives a name by plain string rules or
 * registers a message in the queue. The reply is the name followed by the messages, and a refused
 * request sends its name empty, so the layout stays the same. Both names pass through one helper,
 * which pads them under the oversized fault.
 */
#include "tests/peers/datasource_names.h"

#include <string>

#include "lib/datasrc/tables/dsprotocol.h"
#include "lib/dbc/messages/msgqueue.h"
#include "tests/peers/rooted.h"

namespace ks::peers {
namespace {

constexpr const char* kService = "DataSource";
constexpr std::size_t kOversizedName = 2000;

using ks::datasrc::DataSourceRequest;

bool IsAsciiAlnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

std::string Lowered(const std::string& name) {
    std::string out;
    for (char c : name) {
        // Works byte by byte, so a UTF-8 letter outside ASCII gives one "-" for each of its bytes.
        out += !IsAsciiAlnum(c)         ? '-'
               : (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a')
                                        : c;
    }
    return out;
}

std::string Raised(const std::string& name) {
    std::string out;
    for (char c : name) {
        out += (c == '.' || c == '-')   ? '_'
               : (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A')
                                        : c;
    }
    return out;
}

// The name as the reply carries it: padded when the test asked for a name
// too long for anyone.
std::string Sent(const Session& session, DataSourceRequest code, std::string name) {
    if (session.FaultFor(kService, static_cast<int>(code)) == Fault::kOversizedCount &&
        name.size() < kOversizedName) {
        name.resize(kOversizedName, 'x');
    }
    return name;
}

}  // namespace

void AnswerFileNameOfTable(Session& session, Reply& reply, DBCHANDLE queue) {
    // All four fields are read before any is checked, since a field left unread would be taken for
    // the start of the next request.
    const std::string directory = session.ReceiveString();
    const std::string schema = session.ReceiveString();
    const std::string table = session.ReceiveString();
    const std::int32_t filetype = session.ReceiveLong();
    std::string name;
    if (LeavesRoot(directory)) {
        DBCRegisterMsgS(queue, "HY000", 0, DBC_ERROR, "Invalid catalog directory ",
                        directory.c_str());
    } else if (table.find('*') != std::string::npos) {
        DBCRegisterMsgS(queue, "HY000", 0, DBC_ERROR, "Invalid table name ", table.c_str());
    } else if (!table.empty()) {
        // Lowered turns a "." inside either part into "-", so the "." added here is the only one:
        // "A.B" and "T" of type 2 give "t2_a-b.t".
        name = "t" + std::to_string(filetype) + "_" +
               (schema.empty() ? "" : Lowered(schema) + ".") + Lowered(table);
    }
    reply.String(Sent(session, DataSourceRequest::kFileNameOfTable, name));
    reply.Messages(queue);
}

void AnswerTableOfFileName(Session& session, Reply& reply, DBCHANDLE queue) {
    const std::string file = session.ReceiveString();
    session.ReceiveLong();
    std::string name;
    if (LeavesRoot(file)) {
        DBCRegisterMsgS(queue, "HY000", 0, DBC_ERROR, "Invalid file name ", file.c_str());
    } else {
        // Without a separator find_last_of gives npos, and npos + 1 is 0, so the whole string is
        // kept.
        name = Raised(file.substr(file.find_last_of("/\\") + 1));
    }
    reply.String(Sent(session, DataSourceRequest::kTableOfFileName, name));
    reply.Messages(queue);
}

}  // namespace ks::peers
