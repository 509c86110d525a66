// The local back end's maps between C types and SQL types, the constants
// bound for NULL, the DBMS kinds and the prompt keyword.
#include <gtest/gtest.h>

#include <cstring>

#include "generator/client/local/dbslocal.h"
#include "generator/client/dbsprompt.h"
#include "generator/client/dbstypes.h"
#include "tests/support/queue_records.h"

namespace {

using ks::client::CTypeOfSqlType;
using ks::client::NullConstantOf;
using ks::client::SqlTypeOfCType;

// One pair serves both directions: a C type to its SQL type in the first test and a SQL type to
// its C type in the second.
struct TypePair {
    std::int16_t from;
    std::int16_t to;
};

TEST(TypeMaps, CTypeGivesTheSqlTypeOfAnUndescribedParameter) {
    // The numbers are ODBC's type codes, and a result of 0 means there is no mapping. Several C
    // types share one SQL type: 4, -16 and -18 all give 4, so signedness is lost on the way.
    const TypePair cases[] = {
        {1, 12},   {2, 2},   {4, 4},     {-16, 4}, {-18, 4},  {5, 5},    {-15, 5},
        {-17, 5},  {7, 7},   {8, 8},     {9, 9},   {10, 10},  {11, 11},  {91, 91},
        {92, 92},  {93, 93}, {-2, -2},   {-6, -6}, {-26, -6}, {-28, -6}, {-25, -5},
        {-27, -5}, {-7, -7}, {-11, -11}, {3, 0},   {6, 0},    {12, 0},   {-1, 0},
        {-3, 0},   {-4, 0},  {-5, 0},    {0, 0},   {99, 0},
    };
    for (const TypePair& c : cases) {
        EXPECT_EQ(SqlTypeOfCType(c.from), c.to) << "C type " << c.from;
    }
}

TEST(TypeMaps, SqlTypeGivesTheCTypeOfADescribe) {
    // This map is not the inverse of the other one: SQL type 4 gives C type -16, not 4. Character
    // types, narrow and wide, and decimal (3) are all read as text, C type 1, while numeric (2)
    // keeps its own type. Codes without a mapping, such as 94, give 0.
    const TypePair cases[] = {
        {1, 1},    {12, 1},    {-1, 1},  {3, 1},   {-8, 1},  {-9, 1},  {-10, 1}, {2, 2},
        {4, -16},  {5, -15},   {6, 8},   {8, 8},   {7, 7},   {9, 9},   {10, 10}, {11, 11},
        {91, 91},  {92, 92},   {93, 93}, {-2, -2}, {-3, -2}, {-4, -2}, {-7, -7}, {-6, -26},
        {-5, -25}, {-11, -11}, {0, 0},   {-16, 0}, {94, 0},  {101, 0},
    };
    for (const TypePair& c : cases) {
        EXPECT_EQ(CTypeOfSqlType(c.from), c.to) << "SQL type " << c.from;
    }
}

// Their column sizes count bytes of UTF-16 and are halved in a describe.
TEST(TypeMaps, WideCharacterTypesAreTheThreeUnicodeOnes) {
    // The range reaches past both ends of the wide types, so the neighbours -7 and -11 are checked
    // as well.
    for (std::int16_t type = -12; type <= 12; ++type) {
        EXPECT_EQ(ks::client::IsWideCharType(type), type == -8 || type == -9 || type == -10)
            << type;
    }
}

TEST(TypeMaps, NotNullableParametersGetZeroConstantsOfTheirWidth) {
    struct Case {
        std::int16_t ctype;
        bool hasData;
        std::size_t width;
    };
    // Pointer and width say different things. Types 1 and -2 have a constant of width 0, an empty
    // value that is still not NULL; types such as 9 and 2 have a null pointer, meaning no constant
    // exists.
    const Case cases[] = {
        {1, true, 0},    {-2, true, 0},   {-7, true, 1},  {-6, true, 1},  {-26, true, 1},
        {-28, true, 1},  {5, true, 2},    {-15, true, 2}, {-17, true, 2}, {4, true, 4},
        {-16, true, 4},  {-18, true, 4},  {7, true, 4},   {8, true, 8},   {11, true, 16},
        {93, true, 16},  {9, false, 0},   {91, false, 0}, {10, false, 0}, {2, false, 0},
        {-25, false, 0}, {-11, false, 0}, {0, false, 0},
    };
    const unsigned char zeros[16] = {};
    for (const Case& c : cases) {
        ks::client::NullConstant constant = NullConstantOf(c.ctype);
        EXPECT_EQ(constant.data != nullptr, c.hasData) << "C type " << c.ctype;
        EXPECT_EQ(constant.width, c.width) << "C type " << c.ctype;
        if (constant.data != nullptr) {
            // A width of 0 compares nothing and passes, and 16 zero bytes are enough for the
            // widest constants in the table.
            EXPECT_EQ(std::memcmp(constant.data, zeros, constant.width), 0);
        }
    }
}

TEST(DbmsKind, ComesFromTheUpperCasedName) {
    struct Case {
        const char* name;
        int kind;
    };
    // SQL Server needs both parts of its name: "Microsoft Access" and a bare "SQL Server" are both
    // of the other kind. Matching ignores case and accepts trailing text, as "oracle8" shows, and
    // a null or empty name is allowed.
    const Case cases[] = {
        {"Microsoft SQL Server", DBS_DBMS_SQLSERVER},
        {"microsoft sql server 2019", DBS_DBMS_SQLSERVER},
        {"Microsoft Access", DBS_DBMS_OTHER},
        {"Microsoft Oracle bridge", DBS_DBMS_OTHER},  // MICROSOFT decides first
        {"SQL Server", DBS_DBMS_OTHER},
        {"Informix Dynamic Server", DBS_DBMS_INFORMIX},
        {"Oracle", DBS_DBMS_ORACLE},
        {"oracle8", DBS_DBMS_ORACLE},
        {"PostgreSQL", DBS_DBMS_OTHER},
        {"SQLite", DBS_DBMS_OTHER},
        {"", DBS_DBMS_OTHER},
        {nullptr, DBS_DBMS_OTHER},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ks::client::DbmsKindOf(c.name), c.kind) << (c.name ? c.name : "null");
    }
}

TEST(PromptKeyword, IsReadAndNeverReachesTheDriver) {
    struct Case {
        const char* in;
        bool prompt;
        const char* out;
    };
    // The value is case-sensitive: No, also in braces, turns the prompt off, while no, NO, Yes or
    // a missing keyword leave it on. The keyword is cut out in every case along with one
    // separator, whether it stands first or last.
    const Case cases[] = {
        {"DSN=x;KSDBPrompt=No", false, "DSN=x"},
        {"KSDBPrompt=No;DSN=x;UID=u", false, "DSN=x;UID=u"},
        {"DSN=x;KSDBPrompt=no", true, "DSN=x"},
        {"DSN=x;KSDBPrompt=Yes", true, "DSN=x"},
        {"DSN=x;KSDBPrompt=NO", true, "DSN=x"},
        {"DSN=x", true, "DSN=x"},
        {"DSN=x;KSDBPrompt={No}", false, "DSN=x"},
        {"", true, ""},
    };
    for (const Case& c : cases) {
        ks::test::ScopedQueue queue;
        ks::client::PromptChoice choice = ks::client::ReadPromptChoice(queue, c.in);
        EXPECT_EQ(choice.prompt, c.prompt) << c.in;
        EXPECT_STREQ(choice.connection, c.out) << c.in;
        // An unexpected value such as Yes is not reported as an error; the queue stays at success.
        EXPECT_EQ(DBCGetMsgCodeS(queue), DBC_SUCCESS) << c.in;
    }
}

}  // namespace

namespace {

TEST(DdlFlags, FollowTheDriversOdbcVersion) {
    struct Case {
        const char* version;
        int kind;
        std::uint32_t createTable, ddlIndex;
        const char* flags;  // createtable, tableconstraints, createindex, dropindex
    };
    // Below version 3, or with no version, the masks are ignored and the kind decides: 0x1001 with
    // 0x3 gives the same "1011" as two zeros, and Oracle gets "1111". From version 3 the masks
    // decide: in createTable bit 0x1 sets the first flag and 0x1000 the second, in ddlIndex 0x1
    // sets the third and 0x2 the fourth. So 0x1000 with 0x1 gives "0110".
    const Case cases[] = {
        {"02.50", DBS_DBMS_ORACLE, 0, 0, "1111"},
        {"02.50", DBS_DBMS_OTHER, 0x1001, 0x3, "1011"},
        {"02.00", DBS_DBMS_SQLSERVER, 0, 0, "1011"},
        {"03.00", DBS_DBMS_OTHER, 0x701, 0x3, "1011"},   // SQLite
        {"03.51", DBS_DBMS_OTHER, 0x36e9, 0x3, "1111"},  // PostgreSQL
        {"03.80", DBS_DBMS_ORACLE, 0x0, 0x2, "0001"},
        {"03.00", DBS_DBMS_OTHER, 0x1000, 0x1, "0110"},
        {nullptr, DBS_DBMS_OTHER, 0, 0, "1011"},
    };
    for (const Case& c : cases) {
        DBSINFO_S info{};
        ks::client::SetDdlFlags(info, ks::client::OdbcMajorVersion(c.version), c.kind,
                                c.createTable, c.ddlIndex);
        std::string flags;
        for (KSBYTE_T f :
             {info.createtable, info.tableconstraints, info.createindex, info.dropindex}) {
            // Each flag is expected to be exactly 0 or 1; another nonzero value would become a
            // different character and fail the comparison.
            flags += static_cast<char>('0' + f);
        }
        EXPECT_EQ(flags, c.flags) << (c.version ? c.version : "null") << " kind " << c.kind;
    }
}

}  // namespace
