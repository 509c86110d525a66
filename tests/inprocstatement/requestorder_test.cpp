// The engine against itself: every request of two or three statements
// (each a SELECT, INSERT, UPDATE or DELETE on one table, with conditions
// and values drawn from a seeded generator) answers as the same statements
// sent one at a time: the rows and row count of each result, and the
// table's rows after it, on temporary, D-ISAM and GnuCOBOL files.
// KS_REQUEST_SEED=N repeats a run with another seed; a failure names the
// seed and the request.
#include <cstdlib>
#include <random>

#include "tests/inprocstatement/requestrun.h"

namespace ks::brisant::testing {
namespace {

using ::testing::ElementsAreArray;

constexpr std::uint32_t kDefaultRequestSeed = 20261217;

std::uint32_t RequestSeed() {
    const char* text = std::getenv("KS_REQUEST_SEED");
    return text != nullptr && *text != '\0'
               ? static_cast<std::uint32_t>(std::strtoul(text, nullptr, 10))
               : kDefaultRequestSeed;
}

enum class StatementKind { kSelect, kInsert, kUpdate, kDelete };
constexpr StatementKind kStatementKinds[] = {StatementKind::kSelect, StatementKind::kInsert,
                                             StatementKind::kUpdate, StatementKind::kDelete};

// Statements on table TR (ID CHAR(6) key, QTY INTEGER) whose rows start as
// kStartRows; each INSERT adds a key no statement added before, so that
// none fails.
class StatementMaker {
  public:
    explicit StatementMaker(std::uint32_t seed) : random_(seed) {}

    std::string Make(StatementKind kind) {
        switch (kind) {
            case StatementKind::kSelect: {
                const std::string columns = Pick({"ID, QTY", "COUNT(*), SUM(QTY)"});
                return "SELECT " + columns + " FROM TR" + Where() +
                       (columns == "ID, QTY" ? Pick({"", " ORDER BY QTY, ID"}) : "");
            }
            case StatementKind::kInsert:
                return "INSERT INTO TR VALUES ('n" + std::to_string(++inserted_) + "', " +
                       Number() + ")";
            case StatementKind::kUpdate:
                return Pick({"UPDATE TR SET QTY = QTY + " + Number(),
                             "UPDATE TR SET QTY = " + Number()}) +
                       Where();
            case StatementKind::kDelete:
                return "DELETE FROM TR" + Where();
        }
        return {};
    }

  private:
    std::string Pick(std::initializer_list<std::string> choices) {
        std::uniform_int_distribution<std::size_t> at(0, choices.size() - 1);
        return *(choices.begin() + static_cast<std::ptrdiff_t>(at(random_)));
    }
    std::string Number() {
        return std::to_string(std::uniform_int_distribution<int>(0, 4)(random_));
    }
    std::string Key() { return Pick({"'a'", "'b'", "'c'", "'d'", "'n1'", "'n2'"}); }
    std::string Where() {
        switch (std::uniform_int_distribution<int>(0, 5)(random_)) {
            case 0:
                return "";
            case 1:
                return " WHERE ID = " + Key();
            case 2:
                return " WHERE ID > " + Key();
            case 3:
                return " WHERE QTY < " + Number();
            case 4:
                return " WHERE ID IN (" + Key() + ", " + Key() + ")";
            default:
                return " WHERE QTY = " + Number() + " OR ID <= " + Key();
        }
    }

    std::mt19937 random_;
    int inserted_ = 0;
};

constexpr const char* kStartRows[] = {"('a', 1)", "('b', 2)", "('c', 3)", "('d', 1)"};

class RequestOrder : public ::testing::TestWithParam<FileKind> {
  protected:
    void SetUp() override {
        if (!ks::test::KindAvailable(GetParam())) {
            GTEST_SKIP() << "no Micro Focus files here";
        }
        ASSERT_NE(db.Open(), nullptr);
        db.CreateTable("CREATE TABLE TR (ID CHAR(6), QTY INTEGER, PRIMARY KEY (ID))");
    }
    // The table's rows as they start, written one statement at a time.
    void Restart() {
        db.Do("DELETE FROM TR");
        for (const char* row : kStartRows) {
            db.Do(std::string("INSERT INTO TR VALUES ") + row);
        }
    }
    std::vector<std::string> Contents() {
        return RunOneByOne(db, "SELECT ID, QTY FROM TR ORDER BY ID");
    }

    EngineCatalog db{GetParam()};
};

// Every sequence of two and three kinds once, each with statements of its
// own (on GnuCOBOL's files a sample of them).
std::vector<std::vector<StatementKind>> KindSequences() {
    std::vector<std::vector<StatementKind>> sequences;
    for (StatementKind first : kStatementKinds) {
        for (StatementKind second : kStatementKinds) {
            sequences.push_back({first, second});
            for (StatementKind third : kStatementKinds) {
                sequences.push_back({first, second, third});
            }
        }
    }
    return sequences;
}

// A run takes every this many-th sequence, which ones by the seed: all of
// them on temporary and D-ISAM files, a sample on GnuCOBOL's files (some
// milliseconds an open), and fewer under the sanitizers, so that the test
// stays within a few seconds.
std::size_t SampleEvery(const FileKind& kind) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    constexpr std::size_t kSlower = 4;
#else
    constexpr std::size_t kSlower = 1;
#endif
    return (kind.type == 1 ? 5 : 1) * kSlower;
}

TEST_P(RequestOrder, EveryRequestAnswersAsItsStatementsOneAtATime) {
    const std::uint32_t seed = RequestSeed();
    StatementMaker maker(seed + static_cast<std::uint32_t>(GetParam().type));
    const std::vector<std::vector<StatementKind>> sequences = KindSequences();
    for (std::size_t i = 0; i < sequences.size(); ++i) {
        if ((i + seed) % SampleEvery(GetParam()) != 0) {
            continue;
        }
        const std::vector<StatementKind>& kinds = sequences[i];
        std::string request;
        for (StatementKind kind : kinds) {
            request += (request.empty() ? "" : "; ") + maker.Make(kind);
        }
        SCOPED_TRACE("KS_REQUEST_SEED=" + std::to_string(seed) + " request: " + request);
        Restart();
        const std::vector<std::string> together = RunAsOne(db, request);
        const std::vector<std::string> after_together = Contents();
        Restart();
        const std::vector<std::string> apart = RunOneByOne(db, request);
        const std::vector<std::string> after_apart = Contents();
        EXPECT_THAT(together, ElementsAreArray(apart));
        EXPECT_THAT(after_together, ElementsAreArray(after_apart));
        if (HasFailure()) {
            return;  // the first request that differs tells
        }
    }
}

INSTANTIATE_TEST_SUITE_P(FileTypes, RequestOrder, LocalFileKinds(), FileKindLabel);

}  // namespace
}  // namespace ks::brisant::testing
