// Feeds arbitrary bytes to the reading of NIST modules and schema files,
// to the PASS comment reader and judge, and to the translation of their
// statements into the dialect: nothing crashes, every PASS comment keeps
// its line and a joined one counts its lines, a judge's verdict names why
// it did not pass.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "harness/slt/nist/nistfile.h"
#include "harness/slt/nist/nistpass.h"
#include "harness/slt/nist/nisttranslate.h"

namespace {

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

using ks::sqlshell::Cell;

// A small result to judge every comment against: rows of text, numbers,
// a NULL, and an empty one.
ks::sqlshell::Outcome Result(std::size_t rows) {
    ks::sqlshell::Outcome outcome;
    outcome.has_rows = true;
    outcome.columns = 3;
    for (std::size_t i = 0; i < rows; ++i) {
        outcome.rows.push_back({Cell{Cell::Kind::kText, 0, 0, "E" + std::to_string(i)},
                                Cell{Cell::Kind::kInteger, static_cast<long long>(i), 0, {}},
                                i == 1 ? Cell{} : Cell{Cell::Kind::kReal, 0, 0.5 * i, {}}});
    }
    return outcome;
}

void Judge(std::string_view text) {
    const std::optional<ks::slt::PassCheck> check = ks::slt::ReadPass(text);
    if (!check) {
        return;
    }
    static const std::vector<std::string> columns = {"EMPNUM", "COUNT(*)", "HOURS"};
    for (std::size_t rows : {0, 1, 3}) {
        const ks::slt::PassVerdict verdict = ks::slt::JudgePass(*check, Result(rows), columns);
        Check((verdict.kind == ks::slt::PassVerdict::Kind::kPassed) == verdict.why.empty());
    }
    ks::sqlshell::Outcome changed;
    changed.rowcount = 2;
    ks::slt::JudgePass(*check, changed, {});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 8192) {
        return 0;
    }
    const std::string text(reinterpret_cast<const char*>(data), size);
    ks::slt::IsNistText(text);
    Judge(text);
    ks::slt::NistNames names;
    names.qualifiers = {"HU", "CUGINI"};
    names.renamed["CUGINI.AA"] = "CUGINI_AA";
    names.authorization = "HU";
    const std::map<std::string, std::vector<std::string>, std::less<>> tables = {
        {"STAFF", {"EMPNUM", "GRADE"}}};
    const ks::slt::NistFile file = ks::slt::ReadNistFile(text);
    std::vector<const ks::slt::NistStatement*> statements;
    for (const auto& s : file.preamble) {
        statements.push_back(&s);
    }
    for (const auto& test : file.tests) {
        Check(test.line >= 1);
        for (const auto& s : test.statements) {
            statements.push_back(&s);
        }
    }
    for (const ks::slt::NistStatement* s : statements) {
        Check(!s->sql.empty() && s->line >= 1);
        int after = s->line;
        for (const ks::slt::NistPass& pass : s->passes) {
            Check(pass.line >= after && pass.lines >= 1);
            after = pass.line + pass.lines;
            Judge(pass.text);
        }
        const ks::slt::NistSql sql = ks::slt::TranslateNist(s->sql, names);
        ks::slt::ResultColumnNames(sql.tokens, tables);
        ks::slt::CreatedColumns(sql.tokens);
    }
    std::string authorization;
    for (const std::string& element : ks::slt::SchemaElements(text, authorization)) {
        const ks::slt::NistSql sql = ks::slt::TranslateNist(element, names);
        ks::slt::CreatedColumns(sql.tokens);
    }
    return 0;
}
