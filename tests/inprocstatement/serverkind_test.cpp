// The data-access server kind of location against the test file server's
// "Brisant" service, which runs the in-process kind: one table of client
// cases run in process and through the server (over TCP and the local
// channel) gives the same transcript, and a server that breaks a reply, talks
// garbage, sends counts beyond the bounds, trickles or says nothing ends the
// call with an error within the receive time-out.
#include <chrono>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <functional>

#include "lib/base/platform/process/environment.h"
#include "lib/base/containers/list.h"
#include "lib/base/platform/process/process.h"
#include "lib/dbc/messages/dbcheap.h"
#include "tests/inprocstatement/inprocstatement_fixture.h"
#include "tests/support/file_server_setup.h"

namespace ks::brisant::testing {
namespace {

using ks::peers::Fault;
using ks::peers::Transport;

constexpr const char* kServerCatalog = "Qualifier=cat;FileType=Temp;Layout=Version5";

// What one location answers, line by line.
class Transcript {
  public:
    Transcript(DBCHANDLE queue, DBCHANDLE location) : queue_(queue), location_(location) {}

    // Prepares and runs `sql` with `params`; then `after` reads the result.
    void Case(const std::string& sql, std::vector<DBCVALUE> params,
              const std::function<void(DBCHANDLE)>& after,
              const char* attributes = "FileType=Temp") {
        lines_.push_back("> " + sql + " (" + attributes + ")");
        DBCHANDLE statement =
            BNPrepareS(queue_, location_, sql.c_str(), DBC_NTS, attributes, DBC_NTS);
        if (statement == nullptr) {
            Diagnostics("prepare");
            return;
        }
        for (int k = 1; k <= BNNumParamsS(queue_, statement); ++k) {
            const BNPARAM_S* param = BNGetParamS(queue_, statement, k);
            lines_.push_back("param " + std::to_string(k) + " " + std::to_string(param->sqltype) +
                             "," + std::to_string(param->length) + "," +
                             std::to_string(param->precision) + "," + std::to_string(param->scale) +
                             "," + std::to_string(param->nullable));
        }
        std::vector<PDBCVALUE> values{nullptr};
        for (DBCVALUE& value : params) {
            values.push_back(&value);
        }
        BNPutParamsS(queue_, statement, static_cast<int>(params.size()), values.data());
        BNExecuteS(queue_, statement);
        Diagnostics("execute");
        for (int k = 1; k <= BNNumResultColsS(queue_, statement); ++k) {
            const BNCOLUMN_S* column = BNDescribeColS(queue_, statement, k);
            lines_.push_back("column " + std::to_string(k) + " " + Text(column->name) + " " +
                             Text(column->label) + " " + std::to_string(column->type.sqltype) +
                             "," + std::to_string(column->type.length) + "," +
                             std::to_string(column->type.precision) + "," +
                             std::to_string(column->type.scale) + "," +
                             std::to_string(column->type.nullable));
        }
        after(statement);
        BNFreeStatementHandleS(queue_, statement);
        Diagnostics("free");
    }

    // Fetches up to `limit` rows, each with the cursor position after it.
    void Fetch(DBCHANDLE statement, int limit = INT_MAX) {
        for (int n = 0; n < limit; ++n) {
            const BNRESULTROW_S* row = BNFetchS(queue_, statement);
            if (row == nullptr) {
                Diagnostics("fetch");
                return;
            }
            std::string line = "row";
            for (int i = 1; i <= row->values; ++i) {
                line += (i > 1 ? "|" : " ") + Show(row->valuearray[i]);
            }
            lines_.push_back(line + " @" + std::to_string(BNGetCursorPositionS(queue_, statement)));
        }
    }
    // Moves to the next result and describes the columns; after the last
    // result the statement describes its prepared form.
    void Next(DBCHANDLE statement) {
        BNNextResultS(queue_, statement);
        Diagnostics("next");
        Columns(statement);
    }
    // Closes the result and describes the columns: again the prepared form.
    void Close(DBCHANDLE statement) {
        BNCloseResultS(queue_, statement);
        Diagnostics("close");
        Columns(statement);
    }
    void Columns(DBCHANDLE statement) {
        const int count = BNNumResultColsS(queue_, statement);
        std::string line = "columns " + std::to_string(count);
        for (int k = 1; k <= count; ++k) {
            line += " " + Text(BNDescribeColS(queue_, statement, k)->name);
        }
        lines_.push_back(line);
    }
    // The tables of `scope` and what the location knows of a file.
    void Tables(int scope) {
        KSHEAP heap = DBCCreateHeapS(queue_, 4096);
        KSLIST list = BNGetTableListS(queue_, location_, heap, scope);
        std::string line = "tables " + std::to_string(scope);
        for (auto* entry = list != nullptr ? static_cast<BNTABLEENTRY_S*>(
                                                 ks_lssetpos(list, KS_LS_FIRST, nullptr))
                                           : nullptr;
             entry != nullptr;
             entry = static_cast<BNTABLEENTRY_S*>(ks_lssetpos(list, KS_LS_NEXT, nullptr))) {
            line += std::string(" ") + entry->schema + "." + entry->table;
        }
        lines_.push_back(line);
        DBCDestroyHeapS(heap);
        Diagnostics("tables");
    }
    void FileInfo(const char* name) {
        int type = 0;
        KSTCHAR_T attributes[64] = {};
        BNGetFileInfoS(queue_, location_, name, DBC_NTS, "r", DBC_NTS, &type, attributes,
                       sizeof attributes);
        lines_.push_back("file " + std::string(name) + " " + std::to_string(type) + " " +
                         attributes);
        Diagnostics("file");
    }
    void Count(DBCHANDLE statement) {
        lines_.push_back("count " + std::to_string(BNRowCountS(queue_, statement)));
    }
    void Scroll(DBCHANDLE statement, std::int32_t position) {
        BNSetCursorPositionS(queue_, statement, position);
        Diagnostics("scroll " + std::to_string(position));
    }

    const std::vector<std::string>& lines() const { return lines_; }

  private:
    static std::string Text(const KSTCHAR_T* text) { return text != nullptr ? text : "(null)"; }
    void Diagnostics(const std::string& step) { lines_.push_back(DiagnosticsLine(queue_, step)); }

    DBCHANDLE queue_;
    DBCHANDLE location_;
    std::vector<std::string> lines_;
};

// The cases every kind of location must answer alike.
std::vector<std::string> RunCases(DBCHANDLE queue, DBCHANDLE location) {
    Transcript t(queue, location);
    auto rows = [&t](DBCHANDLE s) { t.Fetch(s); };
    auto count = [&t](DBCHANDLE s) { t.Count(s); };
    t.Case("CREATE TABLE T (ID INTEGER, NAME CHAR(10), AMOUNT DECIMAL(9,2), PRIMARY KEY (ID))", {},
           count);
    std::string names[] = {"", "Ann", "Bob", "Cyd", "Dee", "Eve", "Flo"};
    const std::int32_t ids[] = {INT_MIN, -1, 0, 1, 7, 100, INT_MAX};
    for (int i = 0; i < 7; ++i) {
        t.Case("INSERT INTO T (ID, NAME, AMOUNT) VALUES (?, ?, 12.5)",
               {Integer(ids[i]), Char(names[i])}, count);
    }
    t.Case("INSERT INTO T (ID, NAME) VALUES (1, 'Dup')", {}, count);
    t.Case("SELECT ID, NAME, AMOUNT FROM T ORDER BY ID", {}, rows);
    t.Case("SELECT ID, NAME FROM T WHERE ID > ? ORDER BY ID", {Integer(0)}, rows);
    t.Case("SELECT COUNT(*) AS N, SUM(AMOUNT) FROM T GROUP BY AMOUNT", {}, rows);
    // Scrolling, and a scroll the result refuses, whose rows go on.
    auto scrolling = [&t](DBCHANDLE s) {
        t.Fetch(s, 4);
        t.Scroll(s, 2);
        t.Fetch(s, 2);
        t.Scroll(s, 0);
        t.Fetch(s, 1);
        t.Scroll(s, -1);
        t.Fetch(s);
        t.Scroll(s, 6);
        t.Fetch(s);
    };
    t.Case("SELECT ID FROM T ORDER BY ID", {}, scrolling, "Scrollable=Yes");
    t.Case("SELECT ID FROM T ORDER BY ID", {}, scrolling);
    t.Case("SELECT ID FROM T WHERE ID = 1; SELECT NAME, ID FROM T WHERE ID > 7 ORDER BY ID", {},
           [&t](DBCHANDLE s) {
               t.Fetch(s);
               t.Next(s);
               t.Fetch(s);
               t.Next(s);
               t.Next(s);
           });
    t.Case("SELECT NAME, ID, AMOUNT FROM T WHERE ID = 7", {}, [&t](DBCHANDLE s) {
        t.Fetch(s);
        t.Close(s);
        t.Next(s);
    });
    t.Case("UPDATE T SET AMOUNT = AMOUNT + 1 WHERE ID >= 0", {}, count);
    t.Case("SELECT NAME FROM T WHERE ID = 7", {}, rows);
    t.Case("SELECT X FROM MISSING", {}, rows);
    t.Case("DELETE FROM T WHERE ID < 0", {}, count);
    t.Case("SELECT * FROM T WHERE ID < 0", {}, rows);
    t.Tables(0);
    t.Tables(1);
    t.FileInfo("T");
    return t.lines();
}

// "mask table key=value" of each event, the row read during the call.
DBCRETURN RecordEvent(DBCHANDLE queue, DBCHANDLE table_handle, const KSTCHAR_T*, DBCLEN,
                      const KSTCHAR_T* table, DBCLEN, BNEVENTMASK mask, void* parameter) {
    auto* log = static_cast<std::vector<std::string>*>(parameter);
    DBCVALUE key{}, name{};
    BNGetDataS(queue, table_handle, 1, &key);
    BNGetDataS(queue, table_handle, 2, &name);
    BNGetDataS(queue, table_handle, 1, &key);  // asked again: the same value
    log->push_back(std::to_string(mask) + " " + table + " " + Show(&key) + "=" + Show(&name));
    return DBC_SUCCESS;
}

// The events of an INSERT, UPDATE and DELETE on a location connected with
// `environment`, which has a handler for every event of T.
std::vector<std::string> RunEvents(DBCHANDLE queue, DBCHANDLE location) {
    Transcript t(queue, location);
    auto count = [&t](DBCHANDLE s) { t.Count(s); };
    t.Case("CREATE TABLE T (ID INTEGER, NAME CHAR(10), PRIMARY KEY (ID))", {}, count);
    t.Case("INSERT INTO T VALUES (1, 'one')", {}, count);
    t.Case("INSERT INTO T VALUES (2, 'two')", {}, count);
    t.Case("UPDATE T SET NAME = 'zwei' WHERE ID = 2", {}, count);
    t.Case("DELETE FROM T", {}, count);
    return t.lines();
}

class ServerKind : public ::testing::TestWithParam<Transport> {
  protected:
    // A catalog made and connected through the server; the location stays
    // until the end.
    DBCHANDLE ConnectThroughServer() {
        EXPECT_EQ(BNCreateCatalogS(queue(), "SRV", DBC_NTS, nullptr, 0, kServerCatalog, DBC_NTS),
                  DBC_SUCCESS)
            << ::testing::PrintToString(Drain(queue()));
        location_ =
            BNConnectS(queue(), nullptr, "SRV", DBC_NTS, nullptr, 0, kServerCatalog, DBC_NTS);
        EXPECT_NE(location_, nullptr) << ::testing::PrintToString(Drain(queue()));
        return location_;
    }
    void TearDown() override {
        if (location_ != nullptr) {
            BNDisconnectS(queue(), location_);
        }
    }
    DBCHANDLE queue() const { return queue_.get(); }

    ks::test::FileServerSetup setup_{GetParam()};
    Queue queue_{DBCCreateMsgQueueS(nullptr)};
    DBCHANDLE location_ = nullptr;
};

TEST_P(ServerKind, TheCasesGiveTheSameTranscriptInProcessAndThroughTheServer) {
    std::vector<std::string> in_process;
    {
        EngineCatalog catalog;
        DBCHANDLE location = catalog.Open();
        ASSERT_NE(location, nullptr);
        in_process = RunCases(catalog.queue(), location);
    }
    ASSERT_NE(ConnectThroughServer(), nullptr);
    const std::vector<std::string> served = RunCases(queue(), location_);
    ExpectSameTranscript(served, in_process);
    // The cases ran: rows crossed rowsets, scrolled, and the error arrived.
    EXPECT_GT(std::count_if(in_process.begin(), in_process.end(),
                            [](const std::string& line) { return line.starts_with("row "); }),
              19);
    EXPECT_NE(std::find_if(in_process.begin(), in_process.end(),
                           [](const std::string& line) {
                               return line.starts_with("prepare -1 [") ||
                                      line.starts_with("execute -1 [");
                           }),
              in_process.end());
    // After the last result the statement describes its prepared form, the
    // first statement's one column.
    const auto last = std::find(in_process.begin(), in_process.end(), "next 100 [code 100]");
    ASSERT_NE(last, in_process.end());
    EXPECT_EQ(*(last + 1), "columns 1 ID");
    const auto tables = std::find_if(in_process.begin(), in_process.end(), [](const auto& line) {
        return line.starts_with("tables 0 ");
    });
    ASSERT_NE(tables, in_process.end());
    EXPECT_TRUE(tables->ends_with(" .T")) << *tables;
    EXPECT_NE(tables->find(".SYSTABLES"), std::string::npos) << *tables;
}

TEST_P(ServerKind, TableEventsReachTheHandlersAsInProcess) {
    struct Run {
        std::vector<std::string> events;
        std::vector<std::string> lines;
    };
    auto run = [](DBCHANDLE queue, const std::function<DBCHANDLE(DBCHANDLE)>& connect) {
        Run result;
        DBCHANDLE environment = BNCreateEnvironmentS(queue);
        EXPECT_EQ(
            BNRegisterEventHandlerS(queue, environment, "", DBC_NTS, "T", DBC_NTS,
                                    BN_EVENT_INSERT | BN_EVENT_DELETE, RecordEvent, &result.events),
            DBC_SUCCESS);
        DBCHANDLE location = connect(environment);
        EXPECT_NE(location, nullptr) << ::testing::PrintToString(Drain(queue));
        // Registered after the connect: reaches the location as well.
        EXPECT_EQ(BNRegisterEventHandlerS(queue, environment, "", DBC_NTS, "T", DBC_NTS,
                                          BN_EVENT_UPDATE_BEFORE | BN_EVENT_UPDATE_AFTER,
                                          RecordEvent, &result.events),
                  DBC_SUCCESS);
        if (location != nullptr) {
            result.lines = RunEvents(queue, location);
            BNDisconnectS(queue, location);
        }
        BNDestroyEnvironmentS(queue, environment);
        return result;
    };
    EngineCatalog catalog;
    ASSERT_EQ(catalog.Create(), DBC_SUCCESS);
    const Run in_process = run(catalog.queue(), [&catalog](DBCHANDLE environment) {
        return catalog.Connect("", environment);
    });
    ASSERT_EQ(BNCreateCatalogS(queue(), "SRV", DBC_NTS, nullptr, 0, kServerCatalog, DBC_NTS),
              DBC_SUCCESS);
    const Run served = run(queue(), [this](DBCHANDLE environment) {
        return BNConnectS(queue(), environment, "SRV", DBC_NTS, nullptr, 0, kServerCatalog,
                          DBC_NTS);
    });
    EXPECT_EQ(in_process.events.size(), 6u) << ::testing::PrintToString(in_process.events);
    EXPECT_EQ(served.events, in_process.events);
    EXPECT_EQ(served.lines, in_process.lines);

    // An event naming a handler the client never registered calls nothing,
    // and the execution ends as it should.
    static constexpr const char* kOther = "Qualifier=other;FileType=Temp;Layout=Version5";
    ASSERT_EQ(BNCreateCatalogS(queue(), "SRV", DBC_NTS, nullptr, 0, kOther, DBC_NTS), DBC_SUCCESS);
    setup_.SetFault(Fault::kOversizedCount, "Brisant", 8);
    const Run unknown = run(queue(), [this](DBCHANDLE environment) {
        return BNConnectS(queue(), environment, "SRV", DBC_NTS, nullptr, 0, kOther, DBC_NTS);
    });
    EXPECT_TRUE(unknown.events.empty()) << ::testing::PrintToString(unknown.events);
    EXPECT_EQ(unknown.lines, in_process.lines);
}

TEST_P(ServerKind, AMisbehavingServerEndsTheCallWithAnErrorInTime) {
    setup_.SetReceiveTimeout(2);
    ASSERT_NE(ConnectThroughServer(), nullptr);
    DBCHANDLE location = location_;
    {
        Stmt create(queue(), BNPrepareS(queue(), location, "CREATE TABLE T (ID INTEGER)", DBC_NTS,
                                        "FileType=Temp", DBC_NTS));
        BNExecuteS(queue(), create.get());
        Stmt insert(queue(), BNPrepareS(queue(), location, "INSERT INTO T VALUES (1)", DBC_NTS, "",
                                        DBC_NTS));
        for (int i = 0; i < 5; ++i) {
            BNExecuteS(queue(), insert.get());
        }
        ASSERT_EQ(DBCGetMsgCodeS(queue()), DBC_SUCCESS) << ::testing::PrintToString(Drain(queue()));
    }
    struct Case {
        Fault fault;
        int code;  // the request whose reply misbehaves
    };
    const Case cases[] = {
        {Fault::kCloseMidReply, 12}, {Fault::kGarbage, 11}, {Fault::kOversizedCount, 11},
        {Fault::kOversizedCount, 12}, {Fault::kTrickle, 13}, {Fault::kSilent, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.fault));
        SCOPED_TRACE(c.code);
        setup_.SetFault(Fault::kNone, "Brisant");
        if (location_ == nullptr) {
            location_ =
                BNConnectS(queue(), nullptr, "SRV", DBC_NTS, nullptr, 0, kServerCatalog, DBC_NTS);
            ASSERT_NE(location_, nullptr) << ::testing::PrintToString(Drain(queue()));
        }
        Stmt select(queue(),
                    BNPrepareS(queue(), location_, "SELECT ID FROM T", DBC_NTS, "", DBC_NTS));
        ASSERT_NE(select.get(), nullptr) << ::testing::PrintToString(Drain(queue()));
        setup_.SetFault(c.fault, "Brisant", c.code);
        const auto start = std::chrono::steady_clock::now();
        BNExecuteS(queue(), select.get());
        for (int i = 0; i < 10 && DBCGetMsgCodeS(queue()) >= 0; ++i) {
            BNFetchS(queue(), select.get());
        }
        BNRowCountS(queue(), select.get());
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(8));
        EXPECT_EQ(DBCGetMsgCodeS(queue()), DBC_ERROR);
        const std::vector<std::string> messages = Drain(queue());
        ASSERT_FALSE(messages.empty());
        EXPECT_TRUE(messages.front().starts_with("08S01") ||
                    messages.front().starts_with("HY000 TCP connection error") ||
                    messages.front().starts_with("HY000 Timeout"))
            << ::testing::PrintToString(messages);
        DBCFreeMsgsS(queue());
        select.Free();
        // A broken connection stays broken: the location is given up.
        BNDisconnectS(queue(), location_);
        location_ = nullptr;
        DBCFreeMsgsS(queue());
    }
}

// A location whose server cannot be reached (a section without "Connect",
// no section at all, a server that does not listen) connects to nothing and
// creates no catalog, with the transport's error; a server that goes away
// under a connected location fails its next call.
TEST(ServerDown, EveryCallEndsWithTheTransportsError) {
    ks::test::FileServerSetup setup(Transport::kTcp, ks::test::kUnreachableServer);
    Queue queue{DBCCreateMsgQueueS(nullptr)};
    for (const char* name : {"NOCONN", "NOSECTION", "DOWN"}) {
        SCOPED_TRACE(name);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(BNConnectS(queue.get(), nullptr, name, DBC_NTS, nullptr, 0, kServerCatalog,
                             DBC_NTS),
                  nullptr);
        std::vector<std::string> messages = Drain(queue.get());
        EXPECT_EQ(messages.back(), "code -1") << ::testing::PrintToString(messages);
        EXPECT_GE(messages.size(), 2u);
        EXPECT_EQ(BNCreateCatalogS(queue.get(), name, DBC_NTS, nullptr, 0, kServerCatalog,
                                   DBC_NTS),
                  DBC_ERROR);
        messages = Drain(queue.get());
        EXPECT_GE(messages.size(), 2u) << ::testing::PrintToString(messages);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(8));
    }
    ASSERT_EQ(BNCreateCatalogS(queue.get(), "SRV", DBC_NTS, nullptr, 0, kServerCatalog, DBC_NTS),
              DBC_SUCCESS)
        << ::testing::PrintToString(Drain(queue.get()));
    DBCHANDLE location =
        BNConnectS(queue.get(), nullptr, "SRV", DBC_NTS, nullptr, 0, kServerCatalog, DBC_NTS);
    ASSERT_NE(location, nullptr) << ::testing::PrintToString(Drain(queue.get()));
    setup.StopServer();
    EXPECT_EQ(BNPrepareS(queue.get(), location, "SELECT 1", DBC_NTS, "", 0), nullptr);
    EXPECT_EQ(DBCGetMsgCodeS(queue.get()), DBC_ERROR);
    DBCFreeMsgsS(queue.get());
    BNDisconnectS(queue.get(), location);
}

// The connection string of the test file server that CTest started as a
// program of its own on the build machine (KS_NATIVE_SERVER names the file
// that holds it); empty when the test runs without it.
std::string NativeServerConnectString() {
    const char* file = std::getenv("KS_NATIVE_SERVER");
    if (file == nullptr || *file == '\0') {
        return {};
    }
#ifdef _WIN32
    const std::string path = std::string("Z:") + file;  // Wine's drive of the host's root
#else
    const std::string path = file;
#endif
    std::ifstream in(path);
    std::string connect;
    std::getline(in, connect);
    return connect;
}

// The cases against a server in another process over loopback TCP; in the
// Windows build the client runs under Wine and the server natively.
TEST(NativeServer, TheCasesGiveTheSameTranscriptAsInProcess) {
    if (std::getenv("KS_NATIVE_SERVER") == nullptr) {
        GTEST_SKIP() << "run by CTest, which starts the native server";
    }
    const std::string connect = NativeServerConnectString();
    ASSERT_FALSE(connect.empty()) << "no connection string in " << std::getenv("KS_NATIVE_SERVER");
    std::vector<std::string> in_process;
    {
        EngineCatalog catalog;
        DBCHANDLE location = catalog.Open();
        ASSERT_NE(location, nullptr);
        in_process = RunCases(catalog.queue(), location);
    }
    ks::os::ScopedTempDirectory windir("kswin");
    ks::os::ScopedEnv windir_env("KESTRUM_WINDIR", windir.path());
    ks::test::WriteFileBytes(windir.path() + "/kestrum.ini", "[NATIVE]\nConnect='" + connect + "'\n");
    // A catalog of this process's own: runs of several programs share the server.
    const std::string attributes =
        "Qualifier=native" + std::to_string(ks::os::ProcessId()) + ";FileType=Temp;Layout=Version5";
    Queue queue{DBCCreateMsgQueueS(nullptr)};
    ASSERT_EQ(BNCreateCatalogS(queue.get(), "NATIVE", DBC_NTS, nullptr, 0, attributes.c_str(),
                               DBC_NTS),
              DBC_SUCCESS)
        << ::testing::PrintToString(Drain(queue.get()));
    DBCHANDLE location = BNConnectS(queue.get(), nullptr, "NATIVE", DBC_NTS, nullptr, 0,
                                    attributes.c_str(), DBC_NTS);
    ASSERT_NE(location, nullptr) << ::testing::PrintToString(Drain(queue.get()));
    const std::vector<std::string> served = RunCases(queue.get(), location);
    BNDisconnectS(queue.get(), location);
    ExpectSameTranscript(served, in_process);
    EXPECT_GT(std::count_if(served.begin(), served.end(),
                            [](const std::string& line) { return line.starts_with("row "); }),
              19);
}

INSTANTIATE_TEST_SUITE_P(Transports, ServerKind,
                         ::testing::Values(Transport::kTcp, Transport::kLocal),
                         [](const auto& param_info) {
                             return param_info.param == Transport::kTcp ? "Tcp" : "Local";
                         });

}  // namespace
}  // namespace ks::brisant::testing
