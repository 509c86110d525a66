// The internal repository chosen on the connection page, connected without
// the page: the directory checked, the machine's defaults taken, the
// location recorded for the current user, the data dictionary created or
// brought up to date in process, and the repository tables made once.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "generator/library/connect/internalrepository.h"
#include "generator/repository/connection_string.h"
#include "generator/repository/tlmdb.h"
#include "lib/base/registry_memory.h"
#include "lib/base/tempfile.h"
#include "tests/repostore/driver_registration.h"
#include "tests/repostore/odbc_session.h"
#include "tests/support/queue_records.h"

namespace {

using ks::test::repostore::QueueText;

const std::string kInternalKey = std::string(ks::repository::kDatabaseKey) + "\\Internal";

class InternalRepository : public ::testing::Test {
  protected:
    InternalRepository() {
        // D-ISAM files: the stand-in library of the tests serves them.
        SetDefault("FileType", "D-ISAM");
    }
    ~InternalRepository() override {
        TLMDBSetConnectString(queue_, "", 0);
        DBCDestroyMsgQueueS(queue_);
    }

    void SetDefault(const std::string& name, const std::string& value) {
        registry_->SetValue(ks::reg::Hive::kLocalMachine, kInternalKey,
                            ks::reg::Value::String(name, value));
    }
    std::string Recorded(const std::string& key, const std::string& name) {
        const auto read = registry_->QueryValue(ks::reg::Hive::kCurrentUser, key, name);
        return read.ok() ? read.value.AsString().value_or("(not text)") : "(none)";
    }
    // The five values of the location, "|"-joined.
    std::string RecordedLocation() {
        std::string text;
        for (const char* name : {"Driver", "DBQ", "FileType", "DataFormat", "Layout"}) {
            text += (text.empty() ? "" : "|") + Recorded(kInternalKey, name);
        }
        return text;
    }
    // The rows of `sql` on the repository in `directory`, read by our driver.
    std::string Rows(const std::string& directory, const std::string& sql) {
        ks::test::repostore::OdbcSession session(
            ks::test::repostore::WorkConnection(directory, "D-ISAM"));
        if (!session.connected()) {
            return "not connected: " + session.error();
        }
        return ks::test::repostore::RowsText(session.Run(sql));
    }

    std::shared_ptr<ks::reg::MemoryStore> registry_ = std::make_shared<ks::reg::MemoryStore>();
    ks::reg::ScopedStore installed_{registry_};
    ks::os::ScopedTempDirectory scratch_{"internalrepo"};
    DBCHANDLE queue_ = DBCCreateMsgQueueS(nullptr);
};

TEST_F(InternalRepository, AFreshDirectoryGetsDictionaryAndTablesThenIsUpdated) {
    const std::string directory = scratch_.path();
    PDBSCONNECTION_S repository = ks::library::ConnectInternalRepository(queue_, directory);
    ASSERT_NE(repository, nullptr) << QueueText(queue_);
    EXPECT_EQ(QueueText(queue_), "");
    EXPECT_EQ(Recorded(std::string(ks::repository::kDatabaseKey), "Type"), "Internal");
    EXPECT_EQ(RecordedLocation(), "KESTRUM Data Dictionary|" + directory +
                                      "|D-ISAM|Micro Focus COBOL|Version3");
    ASSERT_EQ(TLMDBSetAttributeValue(queue_, repository, "Marker", "kept", DBC_NTS), DBC_SUCCESS)
        << QueueText(queue_);
    TLMDBDisconnect(queue_, repository);
    EXPECT_EQ(Rows(directory, "SELECT COUNT(*) FROM TLM_FILES"), "0");

    // Again: the dictionary is brought up to date, the tables and their rows
    // stay as they are.
    repository = ks::library::ConnectInternalRepository(queue_, directory);
    ASSERT_NE(repository, nullptr) << QueueText(queue_);
    KSCHAR_T value[256] = {};
    EXPECT_EQ(TLMDBGetAttributeValue(queue_, repository, "Marker", value, sizeof value), 1)
        << QueueText(queue_);
    EXPECT_STREQ(value, "kept");
    TLMDBDisconnect(queue_, repository);
}

TEST_F(InternalRepository, AnEarlierOdbcChoiceOfTheProcessDoesNotStandIn) {
    TLMDBSetConnectString(queue_, "DRIVER={No Such Driver};KSDBPrompt=No", DBC_NTS);
    PDBSCONNECTION_S repository = ks::library::ConnectInternalRepository(queue_, scratch_.path());
    ASSERT_NE(repository, nullptr) << QueueText(queue_);
    TLMDBDisconnect(queue_, repository);
}

TEST_F(InternalRepository, UnfitDirectoriesAreRefusedAndNothingRecorded) {
    std::filesystem::create_directory(scratch_.File("a}b"));
    const std::string file = scratch_.File("plain.txt");
    ks::test::WriteFileBytes(file, "x");
    struct Case {
        std::string directory;
        std::string message;
    };
    std::vector<Case> cases = {
        {"", "HY000 Please specify a path for the configuration directory.\n"},
        {"   ", "HY000 Please specify a path for the configuration directory.\n"},
        {scratch_.File("missing"),
         "HY000 The configuration directory does not exist. Please specify a valid path.\n"},
        {file, "HY000 The configuration directory does not exist. Please specify a valid path.\n"},
        {scratch_.File("a}b"),
         "HY000 The path of the configuration directory holds braces that do not pair up. "
         "Please specify another path.\n"},
    };
#ifndef _WIN32
    // A directory no file can be made in, whoever runs the test.
    cases.push_back({"/proc/self",
                     "HY000 The configuration directory cannot be written. Please specify a "
                     "directory you may write to.\n"});
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.directory);
        EXPECT_EQ(ks::library::ConnectInternalRepository(queue_, c.directory), nullptr);
        EXPECT_EQ(QueueText(queue_), c.message);
        EXPECT_EQ(Recorded(std::string(ks::repository::kDatabaseKey), "Type"), "(none)");
        EXPECT_EQ(Recorded(kInternalKey, "DBQ"), "(none)");
    }
}

TEST_F(InternalRepository, MachineDefaultsThatCannotBeUsedTakeTheBuiltInOnes) {
    struct Case {
        std::vector<std::pair<std::string, std::string>> machine;
        std::string expected;  // Driver|FileType|DataFormat|Layout
    };
    const std::string long_driver(256, 'd');
    const std::vector<Case> cases = {
        {{}, "KESTRUM Data Dictionary|Micro Focus|Micro Focus COBOL|Version3"},
        {{{"Driver", "Our Dictionary"}, {"FileType", "D-ISAM"}},
         "Our Dictionary|D-ISAM|Micro Focus COBOL|Version3"},
        {{{"Driver", long_driver}, {"FileType", std::string(50, 'f')}, {"Layout", "Version4"}},
         "KESTRUM Data Dictionary|Micro Focus|Micro Focus COBOL|Version4"},
        {{{"Driver", std::string(255, 'd')}, {"DataFormat", std::string(49, 'g')}},
         std::string(255, 'd') + "|Micro Focus|" + std::string(49, 'g') + "|Version3"},
        {{{"FileType", "D-ISAM}"}, {"DataFormat", "{a;b}"}},
         "KESTRUM Data Dictionary|Micro Focus|{a;b}|Version3"},
    };
    for (const Case& c : cases) {
        registry_->DeleteKey(ks::reg::Hive::kLocalMachine, kInternalKey);
        for (const auto& [name, value] : c.machine) {
            SetDefault(name, value);
        }
        const ks::library::InternalDefaults defaults = ks::library::ReadInternalDefaults();
        EXPECT_EQ(defaults.driver + "|" + defaults.file_type + "|" + defaults.data_format + "|" +
                      defaults.layout,
                  c.expected);
    }
    registry_->SetValue(ks::reg::Hive::kLocalMachine, kInternalKey,
                        ks::reg::Value::Dword("Layout", 4));
    EXPECT_EQ(ks::library::ReadInternalDefaults().layout, "Version3");
}

}  // namespace
