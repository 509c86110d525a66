/*
 * Checks how server names and file paths are resolved against the sections of a profile,
 * "kestrum.ini", in a temporary directory that an environment variable points to. Each test starts
 * from the same five servers, and some then rewrite the profile to change the answers. The calls
 * take a text with a length or DBC_NTS, and decide whether it is local, which connection string
 * belongs to it and which code table applies. Output buffers are filled with a marker first, so
 * that a call that must leave its buffer alone can be told from one that writes an empty text.
 */
#include "lib/conffile/confsections.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "lib/base/platform/process/environment.h"
#include "lib/base/platform/files/tempfile.h"
#include "lib/dbc/config/codetable.h"
#include "tests/support/scratch_files.h"

namespace {

// "kestrum.ini" in a private Windows directory.
class ServerSectionsTest : public ::testing::Test {
  protected:
    // Stops the test if the directory could not be made; otherwise the profile would be written to
    // some other place.
    void SetUp() override {
        ASSERT_FALSE(dir_.path().empty());
        WriteProfile(kServers);
    }

    void WriteProfile(const std::string& content) {
        ASSERT_TRUE(ks::test::WriteFileBytes(dir_.File("kestrum.ini"), content));
    }

    // Each section differs in one respect: SRV1 is complete, SRV2 is hidden, SRV3 has no
    // "Connect", SRV4 has an empty one, and SRV5 has an unquoted value that itself contains "="
    // and a lower-case "yes".
    static constexpr const char* kServers =
        "[SRV1]\n"
        "Connect=\"Protocol=TCP;Host=h\"\n"
        "HideConnect=No\n"
        "CodeTranslation=srv1.tab\n"
        "[SRV2]\n"
        "Connect=\"Protocol=TCP;Host=h2\"\n"
        "HideConnect=Yes\n"
        "[SRV3]\n"
        "HideConnect=No\n"
        "CodeTranslation=srv3.tab\n"
        "[SRV4]\n"
        "Connect=\n"
        "[SRV5]\n"
        "Connect=Protocol=Local\n"
        "HideConnect=yes\n";

    // Must stay declared before `windir_`, whose initializer reads its path. Members are destroyed
    // in reverse, so the variable's guard goes before the directory does.
    ks::os::ScopedTempDirectory dir_;
    ks::os::ScopedEnv windir_{"KESTRUM_WINDIR", dir_.path()};
};

// A text argument and its length, for traces.
std::string Described(const char* text, DBCLEN length) {
    // A std::string must not be built from a null pointer, and the cases below include null texts.
    return std::string(text != nullptr ? text : "(null)") + "/" + std::to_string(length);
}

std::string LocationList(DBCLEN capacity, DBCLEN* length) {
    // At least one element is allocated, so that a capacity of 0 still has a buffer. The 'X'
    // filling holds no terminator, so the call has to write its own.
    std::vector<KSTCHAR_T> buffer(capacity > 0 ? capacity : 1, 'X');
    *length = CONFGetLocationListS(buffer.data(), capacity);
    return capacity > 0 ? std::string(buffer.data()) : std::string();
}

TEST_F(ServerSectionsTest, LocationListShowsServersThatAreNotHidden) {
    DBCLEN length = 0;
    // SRV2 is hidden by "Yes", while the lower-case "yes" of SRV5 does not hide it. SRV3 and SRV4
    // are left out because they have no connection string.
    EXPECT_EQ(LocationList(100, &length), "{SRV1},{SRV5}");
    EXPECT_EQ(length, 13);
    // Cut to the buffer, but the length is the whole list's.
    EXPECT_EQ(LocationList(5, &length), "{SRV");
    // Six characters for each of the two names in braces and one comma make 13; the terminator is
    // not counted. The buffer of 5 held four characters and the terminator.
    EXPECT_EQ(length, 13);
    // With no buffer at all the call still gives the length, so a caller can ask for the size
    // first.
    EXPECT_EQ(CONFGetLocationListS(nullptr, 0), 13);

    WriteProfile("[Only]\nHideConnect=No\n");
    EXPECT_EQ(LocationList(100, &length), "");
    EXPECT_EQ(length, 0);
}

TEST_F(ServerSectionsTest, LocationAnswers) {
    struct Case {
        const char* location;
        DBCLEN length;
        int is_local;
        const char* prefix;
        int connect_result;
        const char* connect;  // Buffer after CONFGetLocationConnectS
        const char* code_table;
    };
    // Trailing blanks are dropped, and an explicit length cuts the text: "SRV12" with length 4 is
    // SRV1. Section names match by case, so "srv1" finds nothing. The prefix is built from the
    // name alone, even for an unknown server. A blank, null or zero-length name means local, and
    // then the connect call empties the buffer, whereas a server without a connection string
    // leaves it untouched.
    const std::vector<Case> cases = {
        {"SRV1", DBC_NTS, 0, "//SRV1/", 1, "Protocol=TCP;Host=h", "srv1.tab"},
        {"SRV1   ", DBC_NTS, 0, "//SRV1/", 1, "Protocol=TCP;Host=h", "srv1.tab"},
        {"SRV12", 4, 0, "//SRV1/", 1, "Protocol=TCP;Host=h", "srv1.tab"},
        {"SRV2", DBC_NTS, 0, "//SRV2/", 1, "Protocol=TCP;Host=h2", ""},
        {"SRV3", DBC_NTS, 0, "//SRV3/", 0, "untouched", "srv3.tab"},
        {"SRV4", DBC_NTS, 0, "//SRV4/", 0, "untouched", ""},
        {"srv1", DBC_NTS, 0, "//srv1/", 0, "untouched", ""},
        {"Nowhere", DBC_NTS, 0, "//Nowhere/", 0, "untouched", ""},
        {"", DBC_NTS, 1, "", 0, "", ""},
        {"   ", DBC_NTS, 1, "", 0, "", ""},
        {nullptr, DBC_NTS, 1, "", 0, "", ""},
        {"SRV1", 0, 1, "", 0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Described(c.location, c.length));
        EXPECT_EQ(CONFIsLocalLocationS(c.location, c.length), c.is_local);
        KSTCHAR_T buffer[64] = "untouched";
        EXPECT_EQ(CONFGetLocationPrefixS(c.location, c.length, buffer, sizeof buffer), 1);
        EXPECT_STREQ(buffer, c.prefix);
        // The prefix call has just overwritten the buffer, so the marker must be set again before
        // the connect call.
        std::strcpy(buffer, "untouched");
        EXPECT_EQ(CONFGetLocationConnectS(c.location, c.length, buffer, sizeof buffer),
                  c.connect_result);
        EXPECT_STREQ(buffer, c.connect);
        EXPECT_EQ(ks::conf::LocationCodeTableFile(c.location, c.length), c.code_table);
    }
    KSTCHAR_T small[6];
    // "//LOC/" needs seven bytes with its terminator, so six hold "//LOC". The result is still 1:
    // it does not tell the caller that the text was cut.
    EXPECT_EQ(CONFGetLocationPrefixS("LOC", DBC_NTS, small, sizeof small), 1);
    EXPECT_STREQ(small, "//LOC");
    EXPECT_EQ(CONFGetLocationConnectS("SRV1", DBC_NTS, small, sizeof small), 1);
    EXPECT_STREQ(small, "Proto");
}

TEST_F(ServerSectionsTest, FilePathAnswers) {
    struct Case {
        const char* path;
        DBCLEN length;
        int is_local;
        const char* local_path;
        const char* connect;  // empty: CONFGetFileConnectS gives 0
    };
    // Two leading slashes of either kind start a server part; a single one does not. Quotes are
    // removed, even when the closing one is absent, and length 8 cuts "//SRV1/xyz" to "//SRV1/x".
    // The server part is stripped from the local path even when the server is unknown and the file
    // counts as local.
    const std::vector<Case> cases = {
        {"\\\\SRV1\\data\\file.dat", DBC_NTS, 0, "data\\file.dat", "Protocol=TCP;Host=h"},
        {"//SRV1/data/file.dat", DBC_NTS, 0, "data/file.dat", "Protocol=TCP;Host=h"},
        {"\\/SRV1/data/file.dat", DBC_NTS, 0, "data/file.dat", "Protocol=TCP;Host=h"},
        {"//SRV2/x", DBC_NTS, 0, "x", "Protocol=TCP;Host=h2"},
        {"//SRV1/x   ", DBC_NTS, 0, "x", "Protocol=TCP;Host=h"},
        {"//SRV1/xyz", 8, 0, "x", "Protocol=TCP;Host=h"},
        {"\"\\\\SRV1\\data\\a b.dat\"", DBC_NTS, 0, "data\\a b.dat", "Protocol=TCP;Host=h"},
        {"'//SRV1/x'", DBC_NTS, 0, "x", "Protocol=TCP;Host=h"},
        {"\"//SRV1/x", DBC_NTS, 0, "x", "Protocol=TCP;Host=h"},
        // A server without a "Connect" value, or without a section: local.
        {"\\\\SRV3\\data\\file.dat", DBC_NTS, 1, "data\\file.dat", ""},
        {"//SRV4/x", DBC_NTS, 1, "x", ""},
        {"//SRV9/x", DBC_NTS, 1, "x", ""},
        {"//srv1/x", DBC_NTS, 1, "x", ""},
        // A server part alone names no file on it.
        {"\\\\SRV1", DBC_NTS, 1, "", "Protocol=TCP;Host=h"},
        {"//SRV1/", DBC_NTS, 1, "", "Protocol=TCP;Host=h"},
        // No server part.
        {"C:\\data\\f.dat", DBC_NTS, 1, "C:\\data\\f.dat", ""},
        {"/SRV1/x", DBC_NTS, 1, "/SRV1/x", ""},
        {"data/f.dat", DBC_NTS, 1, "data/f.dat", ""},
        {"", DBC_NTS, 1, "", ""},
        {nullptr, DBC_NTS, 1, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Described(c.path, c.length));
        EXPECT_EQ(CONFIsLocalFileS(c.path, c.length), c.is_local);
        KSTCHAR_T buffer[64] = "untouched";
        EXPECT_EQ(CONFGetLocalPathS(c.path, c.length, buffer, sizeof buffer), 1);
        EXPECT_STREQ(buffer, c.local_path);
        std::strcpy(buffer, "untouched");
        int connected = CONFGetFileConnectS(c.path, c.length, buffer, sizeof buffer);
        // An empty expected text stands for two things at once: a result of 0 and a buffer left as
        // it was.
        EXPECT_EQ(connected, *c.connect != '\0' ? 1 : 0);
        EXPECT_STREQ(buffer, *c.connect != '\0' ? c.connect : "untouched");
    }
    EXPECT_EQ(ks::conf::FileCodeTableFile("//SRV1/x", DBC_NTS), "srv1.tab");
    // SRV3 has no connection string, so its files count as local, yet its code table is still
    // found: the two answers are independent.
    EXPECT_EQ(ks::conf::FileCodeTableFile("\\\\SRV3\\x", DBC_NTS), "srv3.tab");
    EXPECT_EQ(ks::conf::FileCodeTableFile("//SRV2/x", DBC_NTS), "");
    EXPECT_EQ(ks::conf::FileCodeTableFile("C:\\x", DBC_NTS), "");
}

TEST_F(ServerSectionsTest, WithoutTheProfileEverythingIsLocal) {
    ks::os::ScopedTempDirectory empty;
    // Overrides the fixture's variable for this test. It is declared after `empty`, so it is
    // released first and does not outlive the directory it names.
    ks::os::ScopedEnv windir("KESTRUM_WINDIR", empty.path());
    EXPECT_EQ(CONFIsLocalFileS("//SRV1/x", DBC_NTS), 1);
    KSTCHAR_T buffer[16] = "untouched";
    EXPECT_EQ(CONFGetFileConnectS("//SRV1/x", DBC_NTS, buffer, sizeof buffer), 0);
    EXPECT_EQ(CONFGetLocationConnectS("SRV1", DBC_NTS, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "untouched");
    // Unlike the connect calls above, the list call writes to the buffer even when there is
    // nothing to list.
    EXPECT_EQ(CONFGetLocationListS(buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "");
}

TEST_F(ServerSectionsTest, ChangesToTheProfileCountAtOnce) {
    // Asked once before the profile changes, so that an answer kept from the first reading would
    // show up as a failure below.
    EXPECT_EQ(CONFIsLocalFileS("//SRV3/x", DBC_NTS), 1);
    WriteProfile("[SRV3]\nConnect=\"Protocol=TCP;Host=h3\"\n");
    EXPECT_EQ(CONFIsLocalFileS("//SRV3/x", DBC_NTS), 0);
    // The leading semicolon turns the line into a comment, so SRV3 is without a connection string
    // again.
    WriteProfile("[SRV3]\n;Connect=\"Protocol=TCP;Host=h3\"\n");
    EXPECT_EQ(CONFIsLocalFileS("//SRV3/x", DBC_NTS), 1);
}

// Names and connection strings are used whole, whatever their length: a
// name cut short would find the section of another server.
TEST_F(ServerSectionsTest, LongNamesAndConnectionStringsStayWhole) {
    std::string name(200, 'N');
    std::string connect = "Protocol=TCP;Host=" + std::string(700, 'h');
    // The first section is a decoy whose name is the first 127 characters of the real one; a
    // lookup that cut the name there would return "Host=wrong". The real string has 18 + 700 = 718
    // characters and fits the buffer of 1000.
    WriteProfile("[" + name.substr(0, 127) + "]\nConnect=\"Protocol=TCP;Host=wrong\"\n[" + name +
                 "]\nConnect=\"" + connect + "\"\n");
    std::vector<KSTCHAR_T> buffer(1000);
    EXPECT_EQ(CONFGetLocationConnectS(name.c_str(), DBC_NTS, buffer.data(), 1000), 1);
    EXPECT_EQ(std::string(buffer.data()), connect);
    std::string path = "//" + name + "/data/f.dat";
    EXPECT_EQ(CONFIsLocalFileS(path.c_str(), DBC_NTS), 0);
    EXPECT_EQ(CONFGetFileConnectS(path.c_str(), DBC_NTS, buffer.data(), 1000), 1);
    EXPECT_EQ(std::string(buffer.data()), connect);
    // 210 characters match no section, but cut to 200 or to 127 they would match one and make the
    // path remote.
    std::string other = "//" + std::string(210, 'N') + "/data/f.dat";
    EXPECT_EQ(CONFIsLocalFileS(other.c_str(), DBC_NTS), 1);
}

TEST_F(ServerSectionsTest, CodeTablesOfLocationsAndServers) {
    // The file maps 97 to 65 and 98 to 66, that is 'a' to 'A' and 'b' to 'B'; the checks below use
    // one pair in each direction.
    const std::string& table = ks::test::ProcessScratchFile("upper.tab", "97:65 98:66\n");
    WriteProfile("[SRV1]\nConnect=\"Protocol=TCP;Host=h\"\nCodeTranslation=" + table +
                 "\n[SRV2]\nConnect=\"Protocol=TCP;Host=h2\"\nCodeTranslation=" +
                 dir_.File("missing.tab") + "\n[SRV3]\nConnect=\"Protocol=TCP;Host=h3\"\n");
    DBCHANDLE location_table = CONFGetLocationCodeTableS("SRV1", DBC_NTS);
    ASSERT_NE(location_table, nullptr);
    EXPECT_EQ(DBCTranslateCharToDataSourceS(location_table, 'a'), 'A');
    EXPECT_EQ(DBCTranslateCharFromDataSourceS(location_table, 'B'), 'b');
    // Both routes must give the same handle, not just an equal table.
    EXPECT_EQ(CONFGetFileCodeTableS("\\\\SRV1\\x", DBC_NTS), location_table)
        << "one table per file";
    // Four ways to have no table: a named file that does not exist, a section without the entry,
    // no section, and no name, which makes the path "///x".
    for (const char* location : {"SRV2", "SRV3", "Nowhere", ""}) {
        SCOPED_TRACE(location);
        EXPECT_EQ(CONFGetLocationCodeTableS(location, DBC_NTS), nullptr);
        EXPECT_EQ(CONFGetFileCodeTableS(("//" + std::string(location) + "/x").c_str(), DBC_NTS),
                  nullptr);
    }
    EXPECT_EQ(CONFGetFileCodeTableS("C:\\x", DBC_NTS), nullptr);
}

}  // namespace
