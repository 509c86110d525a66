// Where the repository lies: the registry of the current user, or the
// override; and TLMDBConnect reaching it.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/repostore/repository_fixture.h"

namespace {

using ks::repository::InternalConnectString;
using ks::repository::InternalLocation;
using ks::repository::kDatabaseKey;
using ks::test::repostore::QueueText;

// The path appears twice in the connection string, as DBQ and as SYSPATH inside the braces of
// Variables, so any wrapping has to hold in both places.
TEST(InternalConnectString, ValuesThatWouldAddKeywordsAreWrappedInBraces) {
    // The location lists driver, DBQ, file type, data format and layout in that order. No text
    // means that the location is refused.
    struct Case {
        InternalLocation location;
        std::optional<std::string> text;
    };
    // In the second case the semicolon would end DBQ and start another Driver keyword; in braces
    // it stays part of the path. A value that contains braces in pairs is wrapped once more, so
    // "/x={y}" becomes "{/x={y}}". An empty value keeps its keyword with nothing after the equals
    // sign.
    const Case cases[] = {
        {{"KESTRUM Data Dictionary", "C:\\REPO", "Micro Focus", "", ""},
         "Driver=KESTRUM Data Dictionary;DBQ=C:\\REPO;FileType=Micro "
         "Focus;DataFormat=;Layout=;Variables={SYSPATH=C:\\REPO}"},
        {{"KESTRUM Data Dictionary", "/data/a;Driver=evil", "Temp", "", "Version3"},
         "Driver=KESTRUM Data Dictionary;DBQ={/data/a;Driver=evil};FileType=Temp;DataFormat=;"
         "Layout=Version3;Variables={SYSPATH={/data/a;Driver=evil}}"},
        {{"KESTRUM Data Dictionary", "/x={y}", "Temp", "", ""},
         "Driver=KESTRUM Data Dictionary;DBQ={/x={y}};FileType=Temp;DataFormat=;Layout=;"
         "Variables={SYSPATH={/x={y}}}"},
        // Braces that do not pair up cannot be kept apart: refused.
        {{"KESTRUM Data Dictionary", "/x}", "Temp", "", ""}, std::nullopt},
        {{"KESTRUM Data Dictionary", "/x", "{Temp", "", ""}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.location.dbq + " " + c.location.file_type);
        EXPECT_EQ(InternalConnectString(c.location), c.text);
    }
}

// Gives each test an empty registry in memory in place of the real one, and a message queue of its
// own. Tests describe a repository with Set and then either ask Lookup for the string or connect
// for real.
class ConnectTest : public ::testing::Test {
  protected:
    // An empty subkey means the database key itself, where Type lies; "Internal" and "ODBC" hold
    // the settings of each kind. SetValue makes the keys that are missing.
    void Set(const std::string& subkey, const std::string& name, const std::string& value) {
        std::string key(kDatabaseKey);
        if (!subkey.empty()) {
            key += "\\" + subkey;
        }
        registry_->SetValue(ks::reg::Hive::kCurrentUser, key, ks::reg::Value::String(name, value));
    }
    // The connection string TLMDBConnect would use; "none" for no repository.
    std::string Lookup() {
        // The lookup also reports the kind of repository through this argument, which these tests
        // do not use.
        bool odbc = false;
        return ks::repository::RepositoryConnectString(queue_, odbc).value_or("none");
    }
    // The override is cleared so that it cannot decide the lookups of the next test. The queue is
    // destroyed last because the clearing call still takes it.
    void TearDown() override {
        TLMDBSetConnectString(queue_, "", 0);
        DBCDestroyMsgQueueS(queue_);
    }

    // Has to be declared before installed_, which is initialized from it.
    std::shared_ptr<ks::reg::MemoryStore> registry_ = std::make_shared<ks::reg::MemoryStore>();
    ks::reg::ScopedStore installed_{registry_};
    DBCHANDLE queue_ = DBCCreateMsgQueueS(nullptr);
};

TEST_F(ConnectTest, TheTypeDecidesAndTheOverrideWinsForBothKinds) {
    EXPECT_EQ(Lookup(), "none");
    Set("Internal", "Driver", "KESTRUM Data Dictionary");
    Set("Internal", "DBQ", "/repo");
    Set("Internal", "FileType", "Temp");
    Set("ODBC", "ConnectString", "DSN=Repository");
    // The settings of both kinds are complete at this point, so only the type can be the reason
    // for "none". It is compared exactly: "internal" is not "Internal".
    for (const char* type : {"internal", "INTERNAL", "odbc", "Other", ""}) {
        Set("", "Type", type);
        EXPECT_EQ(Lookup(), "none") << type;
    }
    Set("", "Type", "Internal");
    EXPECT_EQ(Lookup(),
              "Driver=KESTRUM Data Dictionary;DBQ=/repo;FileType=Temp;DataFormat=;Layout=;"
              "Variables={SYSPATH=/repo}");
    Set("", "Type", "ODBC");
    EXPECT_EQ(Lookup(), "DSN=Repository");

    TLMDBSetConnectString(queue_, "DSN=Elsewhere", DBC_NTS);
    EXPECT_EQ(Lookup(), "DSN=Elsewhere");
    // Switching the type back shows that the override wins over an internal repository as well as
    // over an ODBC one.
    Set("", "Type", "Internal");
    EXPECT_EQ(Lookup(), "DSN=Elsewhere");
    // A text of blanks ends the override just as an empty one does.
    TLMDBSetConnectString(queue_, "   ", DBC_NTS);
    EXPECT_NE(Lookup(), "DSN=Elsewhere");
    TLMDBSetConnectString(queue_, "", 0);
    EXPECT_NE(Lookup(), "DSN=Elsewhere");
    // Neither the unknown types nor the empty registry count as errors: no repository is a plain
    // answer without a message.
    EXPECT_EQ(QueueText(queue_), "");
}

// There are two limits, one for each field and one for the finished string, and either of them
// yields no connection string at all plus a message saying which was passed.
TEST_F(ConnectTest, ValuesLongerThanTheirFieldsAreRefusedNotCut) {
    Set("", "Type", "Internal");
    Set("Internal", "Driver", "KESTRUM Data Dictionary");
    // The path goes into the string twice, so 400 characters take up 800, which with the keywords
    // still fits in 1023.
    Set("Internal", "DBQ", std::string(400, 'd'));
    EXPECT_NE(Lookup(), "none");
    EXPECT_EQ(QueueText(queue_), "");
    // Each value fits its field, the whole string does not.
    Set("Internal", "DBQ", std::string(511, 'd'));
    // Twice 511 is 1022, and the keywords carry the string past 1023 although the path itself is
    // within its limit.
    EXPECT_EQ(Lookup(), "none");
    EXPECT_NE(QueueText(queue_).find("longer than 1023 characters"), std::string::npos);
    // One character more breaks the limit of the field itself, and the message names DBQ instead
    // of the whole string.
    Set("Internal", "DBQ", std::string(512, 'd'));
    EXPECT_EQ(Lookup(), "none");
    EXPECT_NE(QueueText(queue_).find("DBQ is longer than 511 characters"), std::string::npos);

    Set("", "Type", "ODBC");
    Set("ODBC", "ConnectString", std::string(1024, 'c'));
    EXPECT_EQ(Lookup(), "none");
    EXPECT_NE(QueueText(queue_).find("ConnectString is longer"), std::string::npos);

    // The override is cut at 4095 characters, with the truncation warning.
    DBCFreeMsgsS(queue_);
    // Unlike the registry values, an override that is too long is still used: 4096 characters go
    // in, the first 4095 stay, and the result is a success with a warning.
    EXPECT_EQ(TLMDBSetConnectString(queue_, std::string(4096, 'o').c_str(), 4096),
              DBC_SUCCESS_WITH_INFO);
    EXPECT_EQ(Lookup(), std::string(4095, 'o'));
    EXPECT_NE(QueueText(queue_).find("01004"), std::string::npos);
}

TEST_F(ConnectTest, ReachesAnInternalRepositoryFromTheRegistry) {
    Set("", "Type", "Internal");
    Set("Internal", "Driver", "KESTRUM Data Dictionary");
    Set("Internal", "DBQ", "/kestrum-virtual/registry-repository");
    Set("Internal", "FileType", "Temp");
    Set("Internal", "Layout", "Version3");
    PDBSCONNECTION_S repository = TLMDBConnect(queue_);
    ASSERT_NE(repository, nullptr) << QueueText(queue_);
    // Making and dropping the catalog shows that the connection can be worked with, not merely
    // opened.
    EXPECT_EQ(TLMDBCreateCatalog(queue_, repository), DBC_SUCCESS) << QueueText(queue_);
    EXPECT_EQ(TLMDBDropCatalog(queue_, repository), DBC_SUCCESS) << QueueText(queue_);
    EXPECT_EQ(TLMDBDisconnect(queue_, repository), DBC_SUCCESS) << QueueText(queue_);
    // Disconnecting a null connection counts as success, so a caller need not test for it.
    EXPECT_EQ(TLMDBDisconnect(queue_, nullptr), DBC_SUCCESS);
}

// Every text the registry holds under `key` and its subkeys.
std::string RegistryTexts(ks::reg::Store& store, const std::string& key) {
    std::string texts;
    for (const ks::reg::Value& value : store.Values(ks::reg::Hive::kCurrentUser, key).value) {
        // A value that is not text is listed by its name with nothing after the equals sign.
        texts += value.name + "=" + value.AsString().value_or("") + "\n";
    }
    for (const std::string& subkey : store.SubKeys(ks::reg::Hive::kCurrentUser, key).value) {
        // Subkeys are visited by recursion. At the root the subkey stands alone, because a path
        // that starts with a backslash is malformed.
        texts += RegistryTexts(store, key.empty() ? subkey : key + "\\" + subkey);
    }
    return texts;
}

// A password given with the override stays in memory: the library writes
// nothing of the connection to the registry, nor to the queue.
TEST_F(ConnectTest, APasswordOfTheOverrideIsNeitherStoredNorReported) {
    ks::os::ScopedTempDirectory scratch("repostore");
    Set("", "Type", "ODBC");
    // The password sits in the middle of a string that really connects, so the calls below run
    // with it in use.
    const std::string connection =
        ks::test::FindTestDatabase("sqlite").connection +
        ";SyncPragma=OFF;PWD=s3cret-pw;Database=" + ks::test::HostPath(scratch.File("r.db"));
    ASSERT_EQ(TLMDBSetConnectString(queue_, connection.c_str(), DBC_NTS), DBC_SUCCESS);
    PDBSCONNECTION_S repository = TLMDBConnect(queue_);
    ASSERT_NE(repository, nullptr) << QueueText(queue_);
    EXPECT_EQ(TLMDBCreateCatalog(queue_, repository), DBC_SUCCESS) << QueueText(queue_);
    EXPECT_EQ(TLMDBDisconnect(queue_, repository), DBC_SUCCESS) << QueueText(queue_);
    // The dump starts at the root of the hive, so an entry written anywhere in it would show. Only
    // the type that the test set itself may be there; keys without values add no line.
    EXPECT_EQ(RegistryTexts(*registry_, ""), "Type=ODBC\n");
    // The queue is searched after connecting, creating the catalog and disconnecting, so a message
    // from any of them is covered.
    EXPECT_EQ(QueueText(queue_).find("s3cret-pw"), std::string::npos);
}

TEST_F(ConnectTest, AnOdbcRepositoryFromTheRegistry) {
    ks::os::ScopedTempDirectory scratch("repostore");
    Set("", "Type", "ODBC");
    // The same kind of connection as in the override tests, but found through the registry, with a
    // new database file in the scratch directory.
    Set("ODBC", "ConnectString",
        ks::test::FindTestDatabase("sqlite").connection +
            ";SyncPragma=OFF;Database=" + ks::test::HostPath(scratch.File("r.db")));
    PDBSCONNECTION_S repository = TLMDBConnect(queue_);
    ASSERT_NE(repository, nullptr) << QueueText(queue_);
    EXPECT_EQ(TLMDBCreateCatalog(queue_, repository), DBC_SUCCESS) << QueueText(queue_);
    EXPECT_EQ(TLMDBDisconnect(queue_, repository), DBC_SUCCESS) << QueueText(queue_);
}

// An error the caller's queue already holds fails none of the calls: each
// is judged by its own result, and its own messages follow the earlier one.
TEST_F(ConnectTest, AnEarlierErrorInTheQueueFailsNoCall) {
    ks::os::ScopedTempDirectory scratch("repostore");
    Set("", "Type", "ODBC");
    const std::string connection = ks::test::FindTestDatabase("sqlite").connection +
                                   ";SyncPragma=OFF;Database=" +
                                   ks::test::HostPath(scratch.File("r.db"));
    DBCRegisterMsgS(queue_, "HY000", 0, DBC_ERROR, "an earlier failure");
    EXPECT_EQ(TLMDBSetConnectString(queue_, connection.c_str(), DBC_NTS), DBC_SUCCESS);
    PDBSCONNECTION_S repository = TLMDBConnect(queue_);
    ASSERT_NE(repository, nullptr) << QueueText(queue_);
    EXPECT_EQ(TLMDBDisconnect(queue_, repository), DBC_SUCCESS);
    // The code of the queue is still that of the earlier error although each call succeeded, so
    // callers have to go by the result of the call and not by the queue.
    EXPECT_EQ(DBCGetMsgCodeS(queue_), DBC_ERROR);
    const std::string earlier = QueueText(queue_);
    EXPECT_NE(earlier.find("an earlier failure"), std::string::npos) << earlier;
    // Each message ends with a line break, so a first break at the very end means that the earlier
    // error is the only message.
    EXPECT_EQ(earlier.find('\n'), earlier.size() - 1) << earlier;

    // A failure of its own comes after the earlier one.
    DBCRegisterMsgS(queue_, "HY000", 0, DBC_ERROR, "an earlier failure");
    // Setting the string succeeds although the driver does not exist; the failure shows only when
    // TLMDBConnect uses it.
    EXPECT_EQ(TLMDBSetConnectString(queue_, "DRIVER={No Such Driver};KSDBPrompt=No", DBC_NTS),
              DBC_SUCCESS);
    EXPECT_EQ(TLMDBConnect(queue_), nullptr);
    EXPECT_EQ(DBCGetMsgCodeS(queue_), DBC_ERROR);
    const std::string messages = QueueText(queue_);
    // The text has to begin with exactly the earlier message and then go on, which shows both that
    // it was kept and that the new one follows it.
    EXPECT_EQ(messages.substr(0, earlier.size()), earlier);
    EXPECT_GT(messages.size(), earlier.size()) << messages;
}

}  // namespace
