// The pieces generated sources are made of: connection strings without
// passwords, file specifications, COBOL literals, record-definition lines
// with hostile column names, and where record-definition files go.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "generator/cobol/connectstring.h"
#include "generator/cobol/names/cobolname.h"
#include "generator/cobol/programparts.h"
#include "generator/cobol/rdffile.h"
#include "lib/dbc/messages/msgqueue.h"

namespace {

using namespace ks::cobolgen;

// A keyword counts as a password only when it is wholly PWD or PASSWORD, in any case and with
// blanks around it ignored, so PWDX and XPWD stay. Braces shield a semicolon: {se;c=ret} goes as
// one value, and an unclosed brace takes the rest of the string with it, UID included. Empty parts
// and a trailing semicolon vanish as well.
TEST(ConnectString, PasswordsNeverStay) {
    const std::pair<const char*, const char*> cases[] = {
        {"DSN=a;UID=u;PWD=secret", "DSN=a;UID=u"},
        {"pwd=secret;DSN=a", "DSN=a"},
        {"DSN=a;Password={se;c=ret};UID=u", "DSN=a;UID=u"},
        {"DSN=a; PWD =x", "DSN=a"},
        {"DSN=a;PWD={unterminated;UID=u", "DSN=a"},
        {"DRIVER={My Driver};SERVER=h;PASSWORD=p;", "DRIVER={My Driver};SERVER=h"},
        {"DSN=a;;UID=u", "DSN=a;UID=u"},
        {"PWDX=kept;XPWD=kept", "PWDX=kept;XPWD=kept"},
        {"", ""},
        {"PWD", ""},
        {"lonely", "lonely"},
    };
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(WithoutPassword(in), out) << in;
    }
}

TEST(FileSpecification, SchemaConnectionAndSeparator) {
    const ObjectRow in_schema{"public", "cust", "TABLE", "db"};
    const ObjectRow no_schema{"", "cust", "TABLE", ""};
    // The catalog "db" appears nowhere in the result. The schema qualifies TBL only, while the RDF
    // name comes from the object name alone.
    EXPECT_EQ(FileSpecification(in_schema, "DSN=fh_pg;PWD=x", false),
              "TBL=public.cust;RDF=CUST.rdf;DSN=fh_pg");
    EXPECT_EQ(FileSpecification(no_schema, "", false), "TBL=cust;RDF=CUST.rdf");
    EXPECT_EQ(FileSpecification(no_schema, "", true), "TBL=cust;RDF=CUST.rdf;");
    // Once the password is gone the connection string is empty and adds no part, so the requested
    // trailing separator still comes out once, not twice.
    EXPECT_EQ(FileSpecification(no_schema, "PWD=only", true), "TBL=cust;RDF=CUST.rdf;");
    // A table name holding a separator keeps it, in braces.
    EXPECT_EQ(FileSpecification({"", "a;b=c", "TABLE", ""}, "DSN=x", false),
              "TBL={a;b=c};RDF=A-B-C.rdf;DSN=x");
    // The record-definition name is cut to 100 characters before the rule.
    const ObjectRow long_name{"", std::string(120, 'q'), "TABLE", ""};
    EXPECT_EQ(NamesOf(long_name).rdf, std::string(30, 'Q'));
    // The suffix counts towards the limit: 23 letters and the 7 characters of -RECORD make 30.
    EXPECT_EQ(NamesOf(long_name).record, std::string(23, 'Q') + "-RECORD");
}

// Tables whose names would be each other's or the program's own: every
// name one program declares is declared once, every record-definition
// file is a file of its own, and a table that collides with nothing keeps
// the names made from its name alone.
TEST(ProgramNames, NoTwoTablesDeclareOneName) {
    // Both names are 42 characters long and differ only in the last one, so cutting them to the
    // COBOL limit alone would make them equal.
    const std::string long_a = std::string(40, 'l') + "_a";
    const std::string long_b = std::string(40, 'l') + "_b";
    // The order matters: the first cust takes CUST and CUST-STATUS, so cust_status and the second
    // cust, which come later, get numbered names.
    const std::vector<ObjectRow> objects = {
        {"", "cust", "TABLE", ""},         {"", "cust_status", "TABLE", ""},
        {"sales", "cust", "TABLE", ""},    {"", "open_files", "TABLE", ""},
        {"", long_a, "TABLE", ""},         {"", long_b, "TABLE", ""},
        {"", "cust-2", "TABLE", ""},       {"", "orders", "VIEW", ""},
    };
    for (bool micro_focus : {true, false}) {
        SCOPED_TRACE(micro_focus);
        const ProgramNames program(objects, micro_focus);
        EXPECT_EQ(program.Of(objects[0]).status, "CUST-STATUS");
        EXPECT_EQ(program.Of(objects[1]).file, "CUST-STATUS-2");
        EXPECT_EQ(program.Of(objects[1]).record, "CUST-STATUS-2-RECORD");
        EXPECT_EQ(program.Of(objects[2]).file, "CUST-2");
        // TBL must still name the real table, so only the RDF part carries the number.
        EXPECT_EQ(program.Specification(objects[2], "", false), "TBL=sales.cust;RDF=CUST-2.rdf");
        EXPECT_EQ(program.Of(objects[6]).file, "CUST-2-2") << "CUST-2 is the second cust's";
        EXPECT_EQ(program.Of(objects[7]).file, "ORDERS");
        // An object outside the list gets 1, the number of a table that collides with nothing.
        EXPECT_EQ(program.NumberOf({"", "not selected", "TABLE", ""}), 1);
        std::set<std::string> declared;
        std::set<std::string> rdf_names;
        // Both sets span all the tables of one dialect, so a failed insert means that two tables,
        // or two names of one table, coincide.
        for (const ObjectRow& object : objects) {
            const ObjectNames names = program.Of(object);
            for (const std::string& name : {names.file, names.file_name, names.status, names.record}) {
                EXPECT_TRUE(declared.insert(name).second) << name;
                EXPECT_EQ(program.declared().count(name), 1u) << name;
                EXPECT_LE(name.size(), kCobolNameMax);
            }
            EXPECT_TRUE(rdf_names.insert(names.rdf).second) << names.rdf;
            if (!micro_focus) {
                for (const char* suffix : {"-DESC", "-KEY-1.", "-COMP-99."}) {
                    EXPECT_TRUE(declared.insert(program.Name(object, suffix)).second)
                        << program.Name(object, suffix);
                }
            }
        }
        // The program's own names are reserved too, and they depend on the dialect: the open_files
        // table has to give way only where OPEN-FILES is one of them.
        EXPECT_EQ(program.declared().count(micro_focus ? "OPEN-FILES" : "KSCOBFH-STATUS"), 1u);
        if (micro_focus) {
            EXPECT_EQ(program.Of(objects[3]).file, "OPEN-FILES-2");
        }
    }
}

TEST(LiteralPieces, FortyCharactersWithQuotesDoubled) {
    // 95 characters split into 40, 40 and 15.
    EXPECT_EQ(LiteralPieces(std::string(95, 'x')),
              (std::vector<std::string>{std::string(40, 'x'), std::string(40, 'x'),
                                        std::string(15, 'x')}));
    // Empty text gives no pieces at all, not one empty piece.
    EXPECT_EQ(LiteralPieces(""), std::vector<std::string>{});
    // A doubled quote is never cut between its two halves.
    EXPECT_EQ(LiteralPieces(std::string(39, 'x') + "\"y"),
              (std::vector<std::string>{std::string(39, 'x'), "\"\"y"}));
    EXPECT_EQ(LiteralPieces("a\"\"b"), (std::vector<std::string>{"a\"\"\"\"b"}));
    std::string out;
    DBCHANDLE queue = DBCCreateMsgQueueS(nullptr);
    // A line break in the specification is refused: nothing is written to the output, and the
    // error is left on the queue, which must be read before it is destroyed.
    WriteSpecificationLiterals(queue, {"", "t", "TABLE", ""}, "TBL=a\nb", "  ", out);
    EXPECT_EQ(out, "");
    EXPECT_EQ(DBCGetMsgCodeS(queue), DBC_ERROR);
    DBCDestroyMsgQueueS(queue);
}

TEST(RdfText, EveryAttributeAndHostileColumnNames) {
    // Each offset is the sum of the lengths before it: 0, 4, 24, 30. A format of 0 and a split
    // year of -1 mean that the attribute is left out, whereas a split year of 0 is written.
    const std::vector<ColumnLayout> columns = {
        {1, "cust_no", "CUST-NO", 0, 9, 4, 9, 0, 3, 0, -1},
        {2, "it's", "IT-S", 4, 1, 20, 20, 0, 1, 0, -1},
        {3, "a;b=c", "A-B-C", 24, 23, 6, 6, 0, 2, 2, 50},
        {4, "when", "A-DATA-NAME-OF-25-CHARACT", 30, 23, 5, 5, 0, 0, 4, 0},
    };
    // Names are padded to 20 characters, and a longer one is kept whole and pushes its equals sign
    // right. The value stands in single quotes, so a quote in a column name is doubled, and a name
    // with separators goes in braces.
    EXPECT_EQ(RdfText(columns),
              "[Fields]\n"
              "CUST-NO              = 'Offset=0;Length=4;Type=9;Scale=0;NullMapping=3;Column=cust_no'\n"
              "IT-S                 = 'Offset=4;Length=20;Type=1;Scale=0;NullMapping=1;Column=it''s'\n"
              "A-B-C                = 'Offset=24;Length=6;Type=23;Scale=0;NullMapping=2;Format=2;"
              "SplitYear=50;Column={a;b=c}'\n"
              "A-DATA-NAME-OF-25-CHARACT = 'Offset=30;Length=5;Type=23;Scale=0;NullMapping=0;"
              "Format=4;SplitYear=0;Column=when'\n");
}

TEST(OutputDirectory, UpToTheLastSeparator) {
    EXPECT_EQ(OutputDirectory("C:\\work\\out\\prog.cbl"), "C:\\work\\out\\");
    EXPECT_EQ(OutputDirectory("/tmp/x/prog.cbl"), "/tmp/x/");
    // A drive colon ends the directory as a slash does. The separator stays in the result, so a
    // file name can be appended directly, even when the directory is empty.
    EXPECT_EQ(OutputDirectory("D:prog.cbl"), "D:");
    EXPECT_EQ(OutputDirectory("prog.cbl"), "");
}

}  // namespace
