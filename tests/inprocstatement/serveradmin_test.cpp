// Administration of tables and users through the server kind of location,
// against the test file server's "Brisant" service, which runs the
// in-process kind: one table of cases on a protected catalog gives the same
// transcript in process and through the server (over TCP and the local
// channel).
#include <filesystem>
#include <functional>

#include "lib/base/containers/list.h"
#include "tests/inprocstatement/inprocstatement_fixture.h"
#include "tests/support/file_server_setup.h"

namespace ks::brisant::testing {
namespace {

using ks::peers::Transport;

// The strings below are appended to this one, so they begin with a semicolon. "Qualifier=adm"
// names the same directory that the test makes under the server's root, so change both together.
constexpr const char* kAdminCatalog = "Qualifier=adm;FileType=Temp;Layout=Version5";
constexpr const char* kProtected = ";Protected=Yes;UID=ADMIN;PWD=s3cret";
constexpr const char* kAdministrator = ";UID=ADMIN;PWD=s3cret;LoadPrivileges=Yes";

// Connects to the catalog with `more` after its attributes; null when refused.
using Connector = std::function<DBCHANDLE(const std::string& more)>;

// Writes two digits a byte, high half first, so 0x7F gives "7F". A null pointer gives an empty
// text whatever the length, which a user without a password needs.
std::string Hex(const KSBYTE_T* bytes, DBCLEN length) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (DBCLEN i = 0; bytes != nullptr && i < length; ++i) {
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 15];
    }
    return text;
}

// What the administration calls of one location answer, line by line.
class AdminTranscript {
  public:
    // One heap serves the list and load calls and the users that RunAdministration makes, so those
    // are not freed one by one. Table records are the exception: they go back through
    // BNFreeTableS.
    AdminTranscript(DBCHANDLE queue, DBCHANDLE location)
        : queue_(queue), location_(location), heap_(DBCCreateHeapS(queue, 4096)) {}

    // For a value that is itself the answer; unlike Step it does not look at the queue.
    void Line(const std::string& line) { lines_.push_back(line); }
    // The code and messages after `step`.
    void Step(const std::string& step) { lines_.push_back(DiagnosticsLine(queue_, step)); }

    // A missing user still gives a line, "(none)", so that a load that finds nothing shows in the
    // transcript and can be compared.
    void UserLine(const std::string& step, const BNUSER_S* user) {
        std::string line = step + " ";
        if (user == nullptr) {
            line += "(none)";
        } else {
            // The administrator's password is a salted hash, other in
            // every catalog.
            const bool salted = Str(user->userid) == "ADMIN";
            // A star marks an administrator. For ADMIN just the length of the hash is written,
            // since its bytes would differ between the two catalogs compared; other passwords
            // appear in full as hex.
            line += Str(user->userid) + (user->administrator != 0 ? "*" : "") + " pw=" +
                    (salted ? std::to_string(user->passwordlength) + " bytes"
                            : Hex(user->password, user->passwordlength));
            for (const std::string& grant : Grants(user)) {
                line += " " + grant;
            }
        }
        lines_.push_back(line);
    }
    void Users() {
        KSLIST list = BNGetUserListS(queue_, location_, heap());
        // A null list, from a call that failed, skips the loop, and the Step after it records why.
        // Users are written in the order the list gives them, so both locations must agree on that
        // order too.
        for (void* e = list != nullptr ? ks_lssetpos(list, KS_LS_FIRST, nullptr) : nullptr;
             e != nullptr; e = ks_lssetpos(list, KS_LS_NEXT, nullptr)) {
            UserLine("user", static_cast<const BNUSER_S*>(e));
        }
        Step("users");
    }
    void LoadUser(const char* id) {
        UserLine(std::string("load ") + id, BNLoadUserS(queue_, location_, heap(), id, DBC_NTS));
        Step("load user");
    }
    // Loads a table, shows it and, when `rows`, its row count; the record
    // is freed.
    void LoadTable(const char* name, bool rows = false) {
        BNTABLE_S* table = BNLoadTableS(queue_, location_, heap(), "", 0, name, DBC_NTS);
        if (table == nullptr) {
            lines_.push_back(std::string("table ") + name + " (none)");
        } else {
            // The definition, attributes, format and system flag go into one entry with a line
            // break inside it, so a difference in any of them makes this entry differ.
            lines_.push_back("table " + ks::test::Dump(table->definition) +
                             "\nattributes=" + Str(table->attributes) +
                             " format=" + std::to_string(table->dataformat) +
                             " system=" + std::to_string(BNIsSystemTableS(queue_, table)));
            if (rows) {
                // Counting needs the loaded record, so it comes before the record is freed.
                lines_.push_back("rows " + std::to_string(BNNumTableRowsS(queue_, location_, table)));
            }
            BNFreeTableS(queue_, table);
        }
        Step(std::string("load table ") + name);
    }
    void Tables() {
        // Scope 0 lists the system tables beside the user's own. Only table names are written,
        // without their schemas.
        KSLIST list = BNGetTableListS(queue_, location_, heap(), 0);
        std::string line = "tables";
        for (void* e = list != nullptr ? ks_lssetpos(list, KS_LS_FIRST, nullptr) : nullptr;
             e != nullptr; e = ks_lssetpos(list, KS_LS_NEXT, nullptr)) {
            line += std::string(" ") + static_cast<BNTABLEENTRY_S*>(e)->table;
        }
        lines_.push_back(line);
        Step("tables");
    }
    void Sql(const std::string& sql, const char* attributes = "") {
        DBCHANDLE statement =
            BNPrepareS(queue_, location_, sql.c_str(), DBC_NTS, attributes, DBC_NTS);
        // A text that cannot be prepared gives no handle, and Step then records the messages of
        // the prepare. Messages belong to the queue and not to the statement, so they can be read
        // after the handle is freed.
        if (statement != nullptr) {
            BNExecuteS(queue_, statement);
            BNFreeStatementHandleS(queue_, statement);
        }
        Step(sql);
    }

    DBCHANDLE location() const { return location_; }
    KSHEAP heap() const { return static_cast<KSHEAP>(heap_.get()); }
    const std::vector<std::string>& lines() const { return lines_; }

  private:
    // Both handles are borrowed: the caller disconnects the location, and the queue must outlive
    // this object.
    DBCHANDLE queue_;
    DBCHANDLE location_;
    Heap heap_;
    std::vector<std::string> lines_;
};

// A table record over the definition of a CREATE TABLE text.
struct DefinedTable {
    // The record points into the two members before it, so they must stay declared ahead of it,
    // and a copy of this struct would still point into the original. The attribute text takes 13
    // characters and its terminator, 14 of the 16 places.
    DefinedTable(DBCHANDLE queue, const std::string& create)
        : table(queue, create, 11), record{table.get(), attributes, 0} {}
    ks::test::SqlTable table;
    KSTCHAR_T attributes[16] = "FileType=Temp";
    BNTABLE_S record;
};

// The cases every kind of location must answer alike, on a protected
// catalog whose administrator is connected as `location`.
std::vector<std::string> RunAdministration(DBCHANDLE queue, DBCHANDLE location,
                                           const Connector& connect) {
    // The steps build on one another: U1 becomes U9, who then logs on, and N2 is made, changed and
    // deleted. The connector must report to this same queue, because the clerk's steps are read
    // from it.
    AdminTranscript t(queue, location);
    KSHEAP heap = t.heap();
    t.Users();
    // A password of the edge bytes, another of none at all.
    BNUSER_S* edges = MakeUser(queue, heap, "EDGES", "", false, {{"T", {0, 0, 1, 0}}});
    // Zero bytes at the front and the end would be lost if the password were handled as a C string
    // somewhere on the way; the others cover the high bit, a blank and a line feed.
    static const KSBYTE_T kEdgeBytes[] = {0x00, 0xFF, 0x80, 0x7F, 0x01, 0x20, 0x0A, 0x00};
    // Overwrites the buffer in place and leaves the length as MakeUser set it, so the buffer must
    // hold at least these eight bytes. The test later expects all eight back, as
    // "00FF807F01200A00".
    std::copy(std::begin(kEdgeBytes), std::end(kEdgeBytes), edges->password);
    BNUSER_S* empty = MakeUser(queue, heap, "EMPTY", "", false);
    // Length and pointer are cleared together, so that no reader finds a length without bytes
    // behind it.
    empty->passwordlength = 0;
    empty->password = nullptr;
    // Order matters: the second U1 has another password and administrator rights, and comes after
    // the first so that its id is already taken. The list read afterwards shows which of the two
    // was kept. The last entry passes no user at all.
    const std::pair<const char*, BNUSER_S*> new_users[] = {
        {"new U1", MakeUser(queue, heap, "U1", "pw1", false,
                            {{"ORDERS", {1, 0, 1, 0}}, {"ITEMS", {0, 1, 0, 1}}})},
        {"new U2", MakeUser(queue, heap, "U2", "pw2", true)},
        {"new EDGES", edges},
        {"new EMPTY", empty},
        {"new U1 again", MakeUser(queue, heap, "U1", "other", true)},
        {"new none", nullptr},
    };
    for (const auto& [step, user] : new_users) {
        // The return value is not used; Step takes the code and the messages from the queue.
        BNNewUserS(queue, location, user);
        t.Step(step);
    }
    t.Users();
    t.LoadUser("U1");
    t.LoadUser("EDGES");
    t.LoadUser("NOBODY");
    // The id argument picks the user to change and the record carries the new id, so this renames
    // U1 and replaces its password and grants in one call.
    BNUpdateUserS(queue, location, "U1", DBC_NTS,
                  MakeUser(queue, heap, "U9", "pw9", false, {{"ORDERS", {0, 0, 1, 0}}}));
    t.Step("rename U1 U9");
    // This and the delete below aim at the account that the location itself is logged on with. The
    // steps after them go on using that location, and the user list shows what became of the
    // account.
    BNUpdateUserS(queue, location, "ADMIN", DBC_NTS, MakeUser(queue, heap, "ADMIN", "x", false));
    t.Step("update ADMIN");
    BNDeleteUserS(queue, location, "ADMIN", DBC_NTS);
    t.Step("delete ADMIN");
    BNDeleteUserS(queue, location, "EMPTY", DBC_NTS);
    t.Step("delete EMPTY");
    t.Users();
    // The renamed user logs on with its new password; it may change nothing.
    DBCHANDLE clerk = connect(";UID=U9;PWD=pw9");
    // Recorded before the clerk makes any call, so that the messages of the logon stand on their
    // own line.
    t.Step(clerk != nullptr ? "clerk connected" : "clerk refused");
    if (clerk != nullptr) {
        BNNewUserS(queue, clerk, MakeUser(queue, heap, "X", "x", false));
        t.Step("clerk new user");
        // T is created further down, so at this point the clerk asks to delete a table that does
        // not exist yet.
        BNDeleteTableS(queue, clerk, "", 0, "T", DBC_NTS);
        t.Step("clerk delete table");
        BNDisconnectS(queue, clerk);
        t.Step("clerk disconnect");
    }

    // A D-ISAM file: temporary files do not count their records.
    t.Sql("CREATE TABLE T (ID INTEGER, NAME CHAR(8), PRIMARY KEY (ID))", "FileType=D-ISAM");
    t.Sql("INSERT INTO T VALUES (1, 'a')");
    // This key and the next are the ends of the 32-bit integer range. With the row before them the
    // table holds three, which the test looks for as "rows 3".
    t.Sql("INSERT INTO T VALUES (2147483647, 'b')");
    t.Sql("INSERT INTO T VALUES (-2147483648, 'c')");
    t.LoadTable("T", true);
    t.LoadTable("SYSUSERS");
    t.LoadTable("NO_SUCH_TABLE");
    // With no table record the returned number is the answer to compare, so it is written as a
    // plain line.
    t.Line("rows of none " + std::to_string(BNNumTableRowsS(queue, location, nullptr)));
    {
        BNTABLE_S* users = BNLoadTableS(queue, location, heap, "", 0, "SYSUSERS", DBC_NTS);
        // The record is the table's own, just loaded and unchanged, so the refusal the test
        // expects comes from SYSUSERS being a system table and not from a bad definition.
        BNUpdateTableS(queue, location, "", 0, "SYSUSERS", DBC_NTS, users);
        t.Step("update SYSUSERS");
        BNDeleteTableS(queue, location, "", 0, "SYSUSERS", DBC_NTS);
        t.Step("delete SYSUSERS");
        // The load may have given nothing, in which case there is no record to free.
        if (users != nullptr) {
            BNFreeTableS(queue, users);
        }
    }
    DefinedTable first(queue, "CREATE TABLE N2 (A INTEGER, B CHAR(5), PRIMARY KEY (A))");
    BNNewTableS(queue, location, &first.record);
    t.Step("new N2");
    BNNewTableS(queue, location, &first.record);
    t.Step("new N2 again");
    t.LoadTable("N2");
    // B grows from 5 to 9 characters and C is new, so the load after the update tells the new
    // definition from the old one.
    DefinedTable second(queue,
                        "CREATE TABLE N2 (A INTEGER, B CHAR(9), C DECIMAL(18,4), PRIMARY KEY (A))");
    BNUpdateTableS(queue, location, "", 0, "N2", DBC_NTS, &second.record);
    t.Step("update N2");
    t.LoadTable("N2");
    t.Tables();
    BNDeleteTableS(queue, location, "", 0, "N2", DBC_NTS);
    t.Step("delete N2");
    // Loading the deleted table should give "table N2 (none)", and the second delete records the
    // error for a missing table.
    t.LoadTable("N2");
    BNDeleteTableS(queue, location, "", 0, "N2", DBC_NTS);
    t.Step("delete N2 again");
    // The lines are copied out here, because the transcript that holds them ends with this
    // function.
    return t.lines();
}

class ServerAdmin : public ::testing::TestWithParam<Transport> {
  protected:
    DBCHANDLE queue() const { return queue_.get(); }

    // Declared before the queue, so the server is set up first and is taken down after the queue
    // is gone.
    ks::test::FileServerSetup setup_{GetParam()};
    Queue queue_{DBCCreateMsgQueueS(nullptr)};
};

TEST_P(ServerAdmin, TheCasesGiveTheSameTranscriptInProcessAndThroughTheServer) {
    std::vector<std::string> in_process;
    {
        // The block ends the in-process catalog before the server's run begins; only the lines
        // outlive it.
        EngineCatalog catalog;
        ASSERT_EQ(catalog.Create(kProtected), DBC_SUCCESS)
            << ::testing::PrintToString(Drain(catalog.queue()));
        auto connect = [&catalog](const std::string& more) { return catalog.Connect(more); };
        DBCHANDLE location = connect(kAdministrator);
        ASSERT_NE(location, nullptr) << ::testing::PrintToString(Drain(catalog.queue()));
        in_process = RunAdministration(catalog.queue(), location, connect);
        BNDisconnectS(catalog.queue(), location);
    }
    // The catalog's directory, where its D-ISAM table's files go.
    std::filesystem::create_directory(setup_.root() / "adm");
    const std::string attributes = kAdminCatalog;
    ASSERT_EQ(BNCreateCatalogS(queue(), "SRV", DBC_NTS, nullptr, 0,
                               (attributes + kProtected).c_str(), DBC_NTS),
              DBC_SUCCESS)
        << ::testing::PrintToString(Drain(queue()));
    auto connect = [this, &attributes](const std::string& more) {
        // The joined attribute text is a temporary that lives until the call has returned, so its
        // pointer must not be kept beyond that.
        return BNConnectS(queue(), nullptr, "SRV", DBC_NTS, nullptr, 0,
                          (attributes + more).c_str(), DBC_NTS);
    };
    DBCHANDLE location = connect(kAdministrator);
    ASSERT_NE(location, nullptr) << ::testing::PrintToString(Drain(queue()));
    const std::vector<std::string> served = RunAdministration(queue(), location, connect);
    BNDisconnectS(queue(), location);
    // Two runs that fail alike would also match, which is why fixed texts are looked for below.
    // They are sought in the in-process lines alone, as the served ones have just been compared
    // with those.
    ExpectSameTranscript(served, in_process);
    // The cases ran: rows were counted, raw password bytes came back, a
    // clerk was refused and the new table was listed.
    for (const char* expected :
         {"rows 3", "load EDGES EDGES pw=00FF807F01200A00",
          "clerk new user -1 [28000 You are not permitted to execute this function.] [code -1]",
          "update SYSUSERS -1 [28000 System tables may not be changed.] [code -1]"}) {
        EXPECT_NE(std::find_if(in_process.begin(), in_process.end(),
                               [expected](const std::string& line) {
                                   // Compares the beginning of the line, since more may follow:
                                   // the line of EDGES goes on with its grants after the password.
                                   return line.starts_with(expected);
                               }),
                  in_process.end())
            << expected;
    }
}

INSTANTIATE_TEST_SUITE_P(Transports, ServerAdmin,
                         ::testing::Values(Transport::kTcp, Transport::kLocal),
                         [](const auto& param_info) {
                             // GoogleTest puts this into the test's name, so each transport needs
                             // its own text of letters and digits.
                             return param_info.param == Transport::kTcp ? "Tcp" : "Local";
                         });

}  // namespace
}  // namespace ks::brisant::testing
