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
#include "tests/import/connect_support.h"

namespace {

using ks::test::connect::QueueText;

class InternalRepository : public ks::test::connect::ConnectTest {
  protected:
    InternalRepository() : ConnectTest("internalrepo") {
        // D-ISAM files: the stand-in library of the tests serves them.
        SetDefault("FileType", "D-ISAM");
    }
    void SetDefault(const std::string& name, const std::string& value) {
        registry_->SetValue(ks::reg::Hive::kLocalMachine, internal_key_,
                            ks::reg::Value::String(name, value));
    }
    // The five values of the location, "|"-joined.
    std::string RecordedLocation() {
        std::string text;
        for (const char* name : {"Driver", "DBQ", "FileType", "DataFormat", "Layout"}) {
            text += (text.empty() ? "" : "|") + Recorded(internal_key_, name);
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
};

TEST_F(InternalRepository, AFreshDirectoryGetsDictionaryAndTablesThenIsUpdated) {
    const std::string directory = scratch_.path();
    PDBSCONNECTION_S repository = ks::library::ConnectInternalRepository(queue_, directory);
    ASSERT_NE(repository, nullptr) << QueueText(queue_);
    EXPECT_EQ(QueueText(queue_), "");
    EXPECT_EQ(Recorded(database_key_, "Type"), "Internal");
    EXPECT_EQ(RecordedLocation(), "KESTRUM Data Dictionary|" + directory +
                                      "|D-ISAM|Micro Focus COBOL|Version3");
    // Texts stored with their own length, no terminating zero counted.
    const auto dbq = registry_->QueryValue(ks::reg::Hive::kCurrentUser, internal_key_, "DBQ");
    EXPECT_EQ(dbq.value.type, ks::reg::kRegSz);
    EXPECT_EQ(dbq.value.data.size(), directory.size());
    Mark(repository);
    EXPECT_EQ(Rows(directory, "SELECT COUNT(*) FROM TLM_FILES"), "0");

    // Again: the dictionary is brought up to date, the tables and their rows
    // stay as they are.
    ExpectMarked(ks::library::ConnectInternalRepository(queue_, directory));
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
        EXPECT_EQ(Recorded(database_key_, "Type"), "(none)");
        EXPECT_EQ(Recorded(internal_key_, "DBQ"), "(none)");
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
        registry_->DeleteKey(ks::reg::Hive::kLocalMachine, internal_key_);
        for (const auto& [name, value] : c.machine) {
            SetDefault(name, value);
        }
        const ks::library::InternalDefaults defaults = ks::library::ReadInternalDefaults();
        EXPECT_EQ(defaults.driver + "|" + defaults.file_type + "|" + defaults.data_format + "|" +
                      defaults.layout,
                  c.expected);
    }
    registry_->SetValue(ks::reg::Hive::kLocalMachine, internal_key_,
                        ks::reg::Value::Dword("Layout", 4));
    EXPECT_EQ(ks::library::ReadInternalDefaults().layout, "Version3");
}

}  // namespace
