// The guide's check and rebuild of a GnuCOBOL file a killed writer damaged
// ("A writer killed mid-write" in docs/sql-over-cobol-files.md), run as the
// guide writes them: its commands are read from the guide's fenced blocks
// at run time and run by the shell in the files' directory, over a file a
// GnuCOBOL program wrote and that the test damages as a killed writer
// leaves it: one tree changed without the others, or the record tree cut
// short. Every read that meets the damage names it, the check finds each
// damage, and the salvage and rebuild bring back every record the file
// held.
#include <db.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>

#include "lib/base/platform/files/tempfile.h"
#include "tests/execution/berkeleydamage.h"
#include "tests/support/scratch_files.h"

namespace ks::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

constexpr int kGuideInvoices = 1200;
// What the guide's damaged answer shows in place of the files' directory.
constexpr const char* kGuideDirectory = "/path/to/your/files";
constexpr const char* kEntryWithoutRecordText = "an index entry has no record";
constexpr const char* kRecordWithoutEntryText = "a record is missing from an index";
constexpr const char* kEntryWithOtherValueText =
    "an index entry leads to a record that holds another value";

// The text of the guide's fenced block whose info string is `info`.
std::string GuideBlock(const std::string& guide, const std::string& info) {
    const std::string opening = "```" + info + "\n";
    const std::size_t begin = guide.find(opening);
    if (begin == std::string::npos) {
        ADD_FAILURE() << "the guide has no block " << info;
        return "";
    }
    const std::size_t text = begin + opening.size();
    return guide.substr(text, guide.find("```", text) - text);
}

struct ShellRun {
    int status = -1;
    std::string output;  // standard output and error
};

// The invoices' record key, unique number and customer (with duplicates)
// as the writer makes them for invoice `n`.
std::string InvoiceIdOf(int n) {
    char text[8];
    std::snprintf(text, sizeof text, "%06d", n);
    return text;
}
std::string InvoiceNumberOf(int n) {
    char text[16];
    std::snprintf(text, sizeof text, "N%07d  ", n * 7);
    return text;
}
std::string InvoiceCustomerOf(int n) {
    char text[16];
    std::snprintf(text, sizeof text, "C%03d    ", n % 13);
    return text;
}
// The region, a key of numbers with duplicates: three digits.
std::string InvoiceRegionOf(int n) {
    char text[8];
    std::snprintf(text, sizeof text, "%03d", n % 7);
    return text;
}

class KilledWriterGuide : public ::testing::Test {
  protected:
    void SetUp() override {
#if !defined(KS_COBC) || !defined(KS_SQLSHELL)
        GTEST_SKIP() << "no GnuCOBOL compiler";
#else
        if (std::system("command -v db5.3_dump db5.3_load db5.3_verify > /dev/null") != 0) {
            GTEST_SKIP() << "no Berkeley DB utilities (db5.3-util)";
        }
        guide_ = ReadFileBytes(KS_SQL_OVER_COBOL_FILES_DOC);
        ASSERT_FALSE(guide_.empty()) << KS_SQL_OVER_COBOL_FILES_DOC;
        const std::string shell = KS_SQLSHELL;
        const char* path = std::getenv("PATH");
        environment_ = "env PATH='" + shell.substr(0, shell.rfind('/')) + ":" +
                       (path != nullptr ? path : "/usr/bin:/bin") +
                       "' KESTRUM_LIBRARY_WRAP32='" KS_WRAP32
                       "' KESTRUM_LIBRARY_MFBRIDGE32='" KS_BRIDGE "' ";
        const ShellRun written =
            Shell(std::string(KS_COBC) +
                  " -x -free -o writer '" KS_INVOICEWRITER_SOURCE "' && ./writer " +
                  std::to_string(kGuideInvoices));
        ASSERT_EQ(written.status, 0) << written.output;
        const ShellRun catalog = Shell("sqlshell --create --dir \"$PWD\" --type isam < /dev/null");
        ASSERT_EQ(catalog.status, 0) << catalog.output;
        const ShellRun described = Sql(GuideBlock(guide_, "sql describe"));
        ASSERT_EQ(described.status, 0) << described.output;
        // The guide's check by describing reads the statement from this file.
        ASSERT_TRUE(WriteFileBytes(dir_.File("describe.sql"), GuideBlock(guide_, "sql describe")));
        for (const char* tree : kTrees) {
            sound_.push_back(ReadFileBytes(dir_.File(tree)));
            ASSERT_FALSE(sound_.back().empty()) << tree;
        }
#endif
    }

    // `command` run by the shell in the files' directory, with the product's
    // programs on the path and its libraries named.
    ShellRun Shell(const std::string& command) {
        const std::string script = dir_.File("command.sh");
        const std::string output = dir_.File("command.out");
        EXPECT_TRUE(WriteFileBytes(script, command));
        const std::string run = "cd '" + dir_.path() + "' && " + environment_ +
                                "timeout 120 bash '" + script + "' > '" + output + "' 2>&1";
        const int status = std::system(run.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFileBytes(output)};
    }

    ShellRun Sql(const std::string& statements, const std::string& options = "") {
        return Shell("sqlshell --dir \"$PWD\" --type isam " + options + " <<'EOF'\n" + statements +
                     ";\nEOF\n");
    }

    // What each of the reads answered, in one run of the shell.
    std::vector<std::string> ReadEach(const std::vector<std::string>& statements) {
        std::string text;
        for (const std::string& statement : statements) {
            text += (text.empty() ? "" : ";\n") + statement;
        }
        const std::string output = Sql(text, "--echo").output;
        std::vector<std::string> answers;
        for (std::size_t s = 0; s < statements.size(); ++s) {
            const std::size_t begin = output.find(statements[s] + ";\n");
            const std::size_t end =
                s + 1 < statements.size() ? output.find(statements[s + 1] + ";\n") : output.size();
            EXPECT_NE(begin, std::string::npos) << statements[s] << "\n" << output;
            answers.push_back(begin == std::string::npos || end == std::string::npos
                                  ? output
                                  : output.substr(begin, end - begin));
        }
        return answers;
    }

    // The guide's check, its output with the guide's name of the directory.
    ShellRun Check() {
        ShellRun answer = Shell(GuideBlock(guide_, "sh check"));
        for (std::size_t at; (at = answer.output.find(dir_.path())) != std::string::npos;) {
            answer.output.replace(at, dir_.path().size(), kGuideDirectory);
        }
        return answer;
    }

    void Restore() {
        for (std::size_t t = 0; t < std::size(kTrees); ++t) {
            ASSERT_TRUE(WriteFileBytes(dir_.File(kTrees[t]), sound_[t]));
        }
    }

    std::string Tree(const char* name) const {
        return dir_.File(name);
    }

    // The invoices the table reads, by their record key.
    std::set<int> Invoices() {
        const ShellRun read = Sql("SELECT ID FROM INVOICES");
        EXPECT_EQ(read.status, 0) << read.output;
        std::set<int> ids;
        std::istringstream lines(read.output);
        for (std::string line; std::getline(lines, line);) {
            if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos) {
                ids.insert(std::stoi(line));
            }
        }
        return ids;
    }

    static constexpr const char* kTrees[] = {"invoices.dat", "invoices.dat.1", "invoices.dat.2",
                                             "invoices.dat.3"};
    ks::os::ScopedTempDirectory dir_{"ksguide"};
    std::string guide_;
    std::string environment_;
    std::vector<std::string> sound_;
};

TEST_F(KilledWriterGuide, ASoundFilePrintsWhatTheGuideShows) {
    const ShellRun check = Check();
    EXPECT_EQ(check.status, 0) << check.output;
    EXPECT_EQ(check.output, GuideBlock(guide_, "text sound"));
    const ShellRun described = Shell(GuideBlock(guide_, "sh check by describing"));
    EXPECT_EQ(described.status, 0) << described.output;
    EXPECT_EQ(described.output, "OK\n");
}

// The reads of the invoices by each way a key is read: one value, a range,
// the whole key counted from its entries alone, and its records.
struct GuideRead {
    const char* what;
    const char* statement;
    const char* key;  // the key it reads by
};

const GuideRead kGuideReads[] = {
    {"one value of the unique key", "SELECT ID, AMOUNT FROM INVOICES WHERE INVOICE_NO = 'N0000350'",
     "INVOICE_NO"},
    {"one value of the unique key counted",
     "SELECT COUNT(*) FROM INVOICES WHERE INVOICE_NO = 'N0000350'", "INVOICE_NO"},
    {"one value of the key with duplicates",
     "SELECT ID, AMOUNT FROM INVOICES WHERE CUSTOMER = 'C011'", "CUSTOMER"},
    {"one value of the key with duplicates counted",
     "SELECT COUNT(*) FROM INVOICES WHERE CUSTOMER = 'C011'", "CUSTOMER"},
    {"a range of the unique key",
     "SELECT ID FROM INVOICES WHERE {fn CONVERT(INVOICE_NO, SQL_BINARY)} >= X'4E30303030333030' "
     "AND {fn CONVERT(INVOICE_NO, SQL_BINARY)} < X'4E30303030343030'",
     "INVOICE_NO"},
    {"a range of the key with duplicates",
     "SELECT ID FROM INVOICES WHERE {fn CONVERT(CUSTOMER, SQL_BINARY)} >= X'43303130' "
     "AND {fn CONVERT(CUSTOMER, SQL_BINARY)} < X'43303132'",
     "CUSTOMER"},
    {"the unique key read through",
     "SELECT ID, AMOUNT FROM INVOICES WHERE {fn CONVERT(INVOICE_NO, SQL_BINARY)} >= X'00'",
     "INVOICE_NO"},
    {"the key with duplicates read through",
     "SELECT ID, AMOUNT FROM INVOICES WHERE {fn CONVERT(CUSTOMER, SQL_BINARY)} >= X'00'",
     "CUSTOMER"},
    {"the unique key counted through",
     "SELECT COUNT(*) FROM INVOICES WHERE {fn CONVERT(INVOICE_NO, SQL_BINARY)} >= X'00'",
     "INVOICE_NO"},
    {"the key with duplicates counted through",
     "SELECT COUNT(*) FROM INVOICES WHERE {fn CONVERT(CUSTOMER, SQL_BINARY)} >= X'00'", "CUSTOMER"},
};

// The table of reads tries what it names: each read goes by its key.
TEST_F(KilledWriterGuide, EachReadGoesByItsKey) {
    std::vector<std::string> plans;
    for (const GuideRead& path : kGuideReads) {
        plans.push_back(std::string("EXPLAIN QUERY PLAN ") + path.statement);
    }
    const std::vector<std::string> answers = ReadEach(plans);
    ASSERT_EQ(answers.size(), std::size(kGuideReads));
    for (std::size_t r = 0; r < answers.size(); ++r) {
        const GuideRead& path = kGuideReads[r];
        // Reads of the record key alone are read from the key's entries.
        const bool covering = std::string(path.statement).find("AMOUNT") == std::string::npos;
        EXPECT_THAT(answers[r], HasSubstr(std::string("SEARCH INVOICES USING ") +
                                          (covering ? "COVERING " : "") + "KEY " +
                                          (std::string(path.key) == "INVOICE_NO" ? "2" : "3")))
            << path.what;
    }
}

// Damage a killed writer leaves, on invoice 50 (number N0000350, customer
// C011, region 1): its record gone while one key's entry stays, its entry
// gone from one key's index, its entry moved to a new value while the
// record keeps the old one (a killed UPDATE), or the record tree cut short
// where the writer's last pages were never written out.
enum class GuideDamageKind { kRecordGone, kEntryGone, kEntryMoved, kTreeCut };

struct GuideDamage {
    const char* what;
    const char* key;  // the key whose index the damage is in
    GuideDamageKind kind;
    bool whole_guide;      // the guide's damaged answer is this one's
    const char* cut = "";  // the tree cut short
};

const GuideDamage kGuideDamages[] = {
    {"an entry of the unique key without its record", "INVOICE_NO", GuideDamageKind::kRecordGone,
     true},
    {"an entry of the key with duplicates without its record", "CUSTOMER",
     GuideDamageKind::kRecordGone, false},
    {"a record missing from the unique key's index", "INVOICE_NO", GuideDamageKind::kEntryGone,
     false},
    {"a record missing from the index of the key with duplicates", "CUSTOMER",
     GuideDamageKind::kEntryGone, false},
    {"an entry of the unique text key moved to another value", "INVOICE_NO",
     GuideDamageKind::kEntryMoved, false},
    {"an entry of the key of numbers with duplicates moved to another value", "REGION",
     GuideDamageKind::kEntryMoved, false},
    {"the record tree cut short", "", GuideDamageKind::kTreeCut, false, "invoices.dat"},
    {"the index of the key with duplicates cut short", "CUSTOMER", GuideDamageKind::kTreeCut, false,
     "invoices.dat.2"},
};

// Each key's tree, the value of invoice `n` in it, and the value a killed
// UPDATE moved its entry to.
struct GuideKey {
    const char* key;
    const char* tree;
    std::string (*value_of)(int);
    const char* moved_to;
};

const GuideKey kGuideKeys[] = {
    {"INVOICE_NO", "invoices.dat.1", InvoiceNumberOf, "U0000350  "},
    {"CUSTOMER", "invoices.dat.2", InvoiceCustomerOf, "C012    "},
    {"REGION", "invoices.dat.3", InvoiceRegionOf, "004"},
};

const char* GuideDamageText(GuideDamageKind kind) {
    switch (kind) {
        case GuideDamageKind::kRecordGone:
            return kEntryWithoutRecordText;
        case GuideDamageKind::kEntryGone:
            return kRecordWithoutEntryText;
        case GuideDamageKind::kEntryMoved:
        case GuideDamageKind::kTreeCut:
            break;
    }
    return kEntryWithOtherValueText;
}

const char* GuideDamageStatus(GuideDamageKind kind) {
    return kind == GuideDamageKind::kRecordGone  ? "9/071"
           : kind == GuideDamageKind::kEntryGone ? "9/072"
                                                 : "9/073";
}

// Invoices the writer wrote in all where the tree is cut short: those past
// the guide's were written by the writer killed before its last pages went
// out.
constexpr int kCutWriterInvoices = 1500;

TEST_F(KilledWriterGuide, TheCheckFindsEachDamageAndTheRebuildBringsBackEveryRecord) {
    constexpr int kDamaged = 50;
    for (const GuideDamage& c : kGuideDamages) {
        SCOPED_TRACE(c.what);
        Restore();
        const std::string id = InvoiceIdOf(kDamaged);
        switch (c.kind) {
            case GuideDamageKind::kRecordGone:
                // The record and the other keys' entries of it gone, this key's left.
                RemoveEntry(Tree("invoices.dat"), id, "");
                for (const GuideKey& key : kGuideKeys) {
                    if (std::string(key.key) != c.key) {
                        RemoveEntry(Tree(key.tree), key.value_of(kDamaged), id);
                    }
                }
                break;
            case GuideDamageKind::kEntryGone:
            case GuideDamageKind::kEntryMoved:
                for (const GuideKey& key : kGuideKeys) {
                    if (std::string(key.key) == c.key) {
                        ChangeEntry(Tree(key.tree), key.value_of(kDamaged), id,
                                    c.kind == GuideDamageKind::kEntryMoved ? key.moved_to : "");
                    }
                }
                break;
            case GuideDamageKind::kTreeCut: {
                // A writer of more invoices killed before the pages it added
                // to one tree went out: the tree as long as the guide's,
                // the file's other trees whole.
                const std::string tree = c.cut;
                const ShellRun cut = Shell(
                    "size=$(wc -c < " + tree + ") && mkdir -p longer && cd longer && ../writer " +
                    std::to_string(kCutWriterInvoices) + " && truncate -s \"$size\" " + tree +
                    " && mv invoices.dat* .. && cd .. && rmdir longer && ! db5.3_verify -q " +
                    tree);
                ASSERT_EQ(cut.status, 0) << cut.output;
                break;
            }
        }

        // Every damage fails the guide's check: the counts, or describing a
        // copy where no count reads the key (a key of numbers).
        const ShellRun check = Check();
        const ShellRun described = Shell(GuideBlock(guide_, "sh check by describing"));
        EXPECT_FALSE(std::filesystem::exists(dir_.File("check")));
        const bool counted = std::string(c.key) != "REGION";
        if (counted) {
            EXPECT_NE(check.status, 0) << check.output;
        }
        if (c.kind == GuideDamageKind::kTreeCut) {
            EXPECT_THAT(check.output, HasSubstr("last_pgno is not correct")) << check.output;
        } else {
            const std::string found = std::string("/invoices.dat, File Status: ") +
                                      GuideDamageStatus(c.kind) +
                                      ": the file is damaged: " + GuideDamageText(c.kind);
            if (counted) {
                EXPECT_THAT(check.output, HasSubstr(kGuideDirectory + found));
            }
            if (c.whole_guide) {
                EXPECT_EQ(check.output, GuideBlock(guide_, "text damaged"));
            }
            // Describing a copy finds the same damage and leaves the files
            // as they were.
            EXPECT_NE(described.status, 0) << described.output;
            EXPECT_THAT(described.output,
                        HasSubstr(std::string("The file to describe is damaged: ") + dir_.path() +
                                  "/check" + found))
                << described.output;

            // Every read by the damaged key that meets the entry without
            // its record names the damage; a record left out of an index,
            // or an entry moved, is met by the reads that come to the end
            // of the key.
            std::vector<std::string> statements;
            for (const GuideRead& path : kGuideReads) {
                statements.emplace_back(path.statement);
            }
            const std::vector<std::string> answers = ReadEach(statements);
            ASSERT_EQ(answers.size(), std::size(kGuideReads));
            for (std::size_t r = 0; r < answers.size(); ++r) {
                const GuideRead& path = kGuideReads[r];
                const bool meets =
                    std::string(path.key) == c.key &&
                    (c.kind == GuideDamageKind::kRecordGone || statements[r].ends_with(">= X'00'"));
                // A read of whole records through a moved entry meets its
                // record out of the key's order before the key's end.
                const bool whole_records = statements[r].find("COUNT") == std::string::npos;
                if (meets && c.kind == GuideDamageKind::kEntryMoved && whole_records) {
                    EXPECT_THAT(answers[r], HasSubstr("HY000 Error reading a record from file " +
                                                      Tree("invoices.dat") + ", File Status: 9/0"))
                        << path.what;
                } else if (meets) {
                    EXPECT_THAT(
                        answers[r],
                        HasSubstr("HY000 Error reading a record from file " + Tree("invoices.dat") +
                                  ", File Status: " + GuideDamageStatus(c.kind) +
                                  ": the file is damaged: " + GuideDamageText(c.kind)))
                        << path.what;
                } else if (std::string(path.key) != c.key) {
                    EXPECT_THAT(answers[r], Not(HasSubstr("HY000"))) << path.what;
                }
            }
        }

        std::set<int> held;
        for (int n = 1; n <= kGuideInvoices; ++n) {
            if (!(c.kind == GuideDamageKind::kRecordGone && n == kDamaged)) {
                held.insert(n);
            }
        }
        const ShellRun salvage = Shell(GuideBlock(guide_, "sh salvage"));
        const bool record_tree_cut = std::string(c.cut) == "invoices.dat";
        if (record_tree_cut) {
            // A cut record tree's salvage has no header of its own, and may
            // find a record twice (on the page the writer split and on the
            // old one): the load names it and ends with status 1.
            EXPECT_NE(ReadFileBytes(dir_.File("invoices.salvage")).rfind("VERSION=3", 0), 0u);
            ASSERT_TRUE(salvage.status == 0 ||
                        (salvage.status == 1 &&
                         salvage.output.find("key already exists") != std::string::npos))
                << salvage.output;
        } else {
            ASSERT_EQ(salvage.status, 0) << salvage.output;
        }
        ASSERT_TRUE(WriteFileBytes(dir_.File("rebuild.cbl"), GuideBlock(guide_, "cobol rebuild")));
        const ShellRun rebuild = Shell(GuideBlock(guide_, "sh rebuild"));
        ASSERT_EQ(rebuild.status, 0) << rebuild.output;
        const ShellRun again = Check();
        EXPECT_EQ(again.status, 0) << again.output;
        const ShellRun described_again = Shell(GuideBlock(guide_, "sh check by describing"));
        EXPECT_EQ(described_again.status, 0) << described_again.output;
        // Every record the damaged file held, and no other; the salvage may
        // bring back the record a writer removed, and a cut tree the
        // killed writer's records on the pages that went out.
        std::set<int> rebuilt = Invoices();
        if (c.kind == GuideDamageKind::kEntryGone || c.kind == GuideDamageKind::kEntryMoved) {
            EXPECT_EQ(rebuilt.count(kDamaged), 1u) << "the record whose entry was damaged";
        }
        rebuilt.erase(kDamaged);
        held.erase(kDamaged);
        if (c.kind == GuideDamageKind::kTreeCut) {
            std::erase_if(rebuilt,
                          [](int n) { return n > kGuideInvoices && n <= kCutWriterInvoices; });
        }
        EXPECT_EQ(rebuilt, held);
    }
}

TEST_F(KilledWriterGuide, DescribingADamagedFileSaysItIsDamagedAndHowToCheckIt) {
    RemoveEntry(Tree("invoices.dat"), InvoiceIdOf(50), "");
    const ShellRun described =
        Sql("CREATE TABLE AGAIN (ID DECIMAL(6,0), INVOICE_NO CHAR(10), CUSTOMER CHAR(8), "
            "AMOUNT NUMERIC(9,2), REGION DECIMAL(3,0), PRIMARY KEY (ID), FILENAME "
            "'invoices.dat', FILETYPE 'MF') ON EXISTING FILE");
    EXPECT_NE(described.status, 0) << described.output;
    EXPECT_THAT(described.output,
                HasSubstr("The file to describe is damaged: " + dir_.File("invoices.dat") +
                          ", File Status: 9/071: the file is damaged: an index entry has no "
                          "record. Check every key of it as \"A writer killed mid-write\" in "
                          "docs/sql-over-cobol-files.md shows"));
}

}  // namespace
}  // namespace ks::test
