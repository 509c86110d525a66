// Running the NIST modules in the dialect.
#include "harness/slt/nist/nistrun.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <vector>

#include "harness/slt/nist/nistdifferences.h"
#include "harness/slt/nist/nistfile.h"
#include "harness/slt/nist/nistpass.h"
#include "harness/slt/nist/nisttranslate.h"
#include "harness/slt/scriptfile.h"

namespace ks::slt {
namespace {

namespace fs = std::filesystem;
using sqlshell::Outcome;

// The basic schema most modules read beside their own.
constexpr std::string_view kBasicAuthorization = "HU";
// The test name of the data-load modules' statements.
constexpr std::string_view kSetup = "Setup";

// A text of nothing but blanks gives an empty view; the test on `first` keeps the subtraction from
// running on npos. "  #1\r" has first 2 and last 3, so two characters remain. Dropping '\r' lets
// the exact note comparison in RunList work on files with CRLF line ends.
std::string_view Trim(std::string_view s) {
    const std::size_t first = s.find_first_not_of(" \t\r");
    const std::size_t last = s.find_last_not_of(" \t\r");
    return first == std::string_view::npos ? std::string_view() : s.substr(first, last - first + 1);
}

struct RunEntry {
    std::string file;
    std::string authorization;
    bool beyond_entry = false;  // with a remark ("- Integrity Enhancement Feature")
};

// The RUNSCH or RUNSQL lines of a run list between the NOTE lines reading
// `from` and `to`.
std::vector<RunEntry> RunList(const fs::path& path, std::string_view from, std::string_view to) {
    std::string text;
    std::string error;
    std::vector<RunEntry> entries;
    // An unreadable list gives no entries rather than an error. Run counts that as a failure for
    // the schema list, but for the data-load list it just loads nothing.
    if (!ReadScriptFile(path.string(), text, error)) {
        return entries;
    }
    std::istringstream lines(text);
    std::string line;
    bool on = false;
    bool over = false;
    while (std::getline(lines, line)) {
        if (line.starts_with("NOTE")) {
            const std::string_view note = Trim(std::string_view(line).substr(4));
            // `over` is worked out from the old `on`, before `on` changes, and once set it stays
            // set. With the notes "#1", "x", "#2", "#1" the section is on, on, off, off: a later
            // repeat of the opening note does not open it again.
            over = over || (on && note == to);
            on = !over && (on || note == from);
            continue;
        }
        std::istringstream words(line);
        std::string command;
        RunEntry entry;
        std::string remark;
        // Testing `on` first skips the lines outside the section. Inside it a line counts when it
        // has at least three words and starts with one of the two commands; blank lines and other
        // commands drop out here.
        if (on && words >> command >> entry.file >> entry.authorization &&
            (command == "RUNSCH" || command == "RUNSQL")) {
            // A fourth word of whatever content marks the remark: "RUNSCH F A" is entry level,
            // "RUNSCH F A - Feature" is beyond it, since "-" is read as the word.
            entry.beyond_entry = static_cast<bool>(words >> remark);
            entries.push_back(entry);
        }
    }
    return entries;
}

// The schemas a module of `authorization` may use: those of the entry level,
// and its own authorization's schema of a feature beyond it (a data-load
// module of such a schema, run on its own) when it has none at that level.
std::vector<RunEntry> SchemasFor(const std::vector<RunEntry>& all, std::string_view authorization) {
    // Without an entry level schema for this authorization, its remarked entries are let in below.
    // Remarked entries of other authorizations stay out either way.
    const bool own_at_entry = std::ranges::any_of(all, [&](const RunEntry& e) {
        return !e.beyond_entry && e.authorization == authorization;
    });
    std::vector<RunEntry> schemas;
    for (const RunEntry& entry : all) {
        if (!entry.beyond_entry || (!own_at_entry && entry.authorization == authorization)) {
            schemas.push_back(entry);
        }
    }
    return schemas;
}

// The data-load modules of the entry level.
std::vector<RunEntry> EntryLevel(std::vector<RunEntry> entries) {
    std::erase_if(entries, [](const RunEntry& e) { return e.beyond_entry; });
    return entries;
}

// Holds the state of one module's run, built up in a fixed order: schemas create the tables, loads
// fill them, then the module's preamble and tests run against them. `options_` and `report_` are
// references, so both must outlive the object.
class NistRun {
  public:
    NistRun(std::string_view file, const SltOptions& options, std::ostream& report)
        : file_(file), options_(options), report_(report) {
        // A bare file name has an empty parent path, and "." stands in for it. The schema folder
        // is taken as a sibling: for "nist/sql/x.sql" it is "nist/sql/../schema".
        const fs::path folder = fs::path(file_).parent_path();
        sql_folder_ = folder.empty() ? fs::path(".") : folder;
        schema_folder_ = sql_folder_ / ".." / "schema";
    }

    SltCounts Run(std::string_view text) {
        const NistFile module = ReadNistFile(text);
        const std::vector<RunEntry> schemas =
            SchemasFor(RunList(schema_folder_ / "runsch.all", "#1", "#2"), module.authorization);
        const std::vector<RunEntry> loads = EntryLevel(
            RunList(sql_folder_ / "runsql.all", "------------- Dataload Programs  -------------",
                    "------------- Entry Syntax Flags -------------"));
        if (schemas.empty()) {
            Fail(0, "no schema run list " + (schema_folder_ / "runsch.all").string());
            return counts_;
        }
        for (const RunEntry& entry : schemas) {
            names_.qualifiers.insert(entry.authorization);
        }
        // The order matters: the module's own schema comes first, so its tables keep their plain
        // names, and a later schema with a table of the same name gets the renamed one. Other
        // schemas join when the module's text contains their name followed by a dot; this is a
        // plain text search, so a match inside a comment brings the schema in too.
        std::vector<std::string> needed = {module.authorization, std::string(kBasicAuthorization)};
        for (const std::string& q : names_.qualifiers) {
            if (text.find(q + ".") != std::string_view::npos) {
                needed.push_back(q);
            }
        }
        engine_ = std::make_unique<sqlshell::LocalEngine>(options_.shell);
        if (!engine_->ok()) {
            Fail(0, "the catalog does not open");
            return counts_;
        }
        engine_->SetUser(module.authorization);
        current_ = file_;
        // The list can repeat a name: a module of HU itself starts with HU twice. Creating a
        // schema a second time would find its tables present and create renamed copies.
        std::set<std::string> done;
        for (const std::string& authorization : needed) {
            if (!done.insert(authorization).second) {
                continue;
            }
            bool schema = false;
            for (const RunEntry& entry : schemas) {
                if (entry.authorization == authorization) {
                    CreateSchema(schema_folder_ / entry.file);
                    schema = true;
                }
            }
            // Loads run after the schema of their authorization has been gone through, as their
            // statements are matched against the tables it created.
            for (const RunEntry& entry : loads) {
                if (schema && entry.authorization == authorization) {
                    Load(sql_folder_ / (entry.file + ".sql"));
                }
            }
        }
        // CreateSchema and Load leave both of these at the last file they handled, so they are set
        // back before the module's own statements are translated and reported.
        names_.authorization = module.authorization;
        current_ = file_;
        for (const NistStatement& statement : module.preamble) {
            RunStatement("", statement);
        }
        for (const NistTest& test : module.tests) {
            // Reloading before a test rather than after it also undoes what the preamble changed
            // in the loaded tables, unless a COMMIT followed.
            Reload();
            for (const NistStatement& statement : test.statements) {
                RunStatement(test.number, statement);
            }
        }
        return counts_;
    }

  private:
    void Fail(int line, const std::string& text) {
        ++counts_.failed;
        report_ << current_ << ":" << line << ": " << text << "\n";
    }

    void CreateSchema(const fs::path& path) {
        std::string text;
        std::string error;
        if (!ReadScriptFile(path.string(), text, error)) {
            Fail(0, path.string() + ": " + error);
            return;
        }
        current_ = path.string();
        std::string authorization;
        // SchemaElements hands the schema's authorization back through its second argument, so it
        // must run before `names_` is set and before an element is translated.
        const std::vector<std::string> elements = SchemaElements(text, authorization);
        names_.authorization = authorization;
        for (const std::string& element : elements) {
            NistSql sql = TranslateNist(element, names_);
            // A view is not created, but its name is remembered so that later statements failing
            // on it can be told from real failures.
            if (sql.action == NistSql::Action::kView) {
                views_.insert(sql.target);
            }
            if (sql.action != NistSql::Action::kRun) {
                continue;
            }
            if (tables_.contains(sql.target)) {
                // Another schema's table of that name is there already.
                names_.renamed[authorization + "." + sql.target] = authorization + "_" + sql.target;
                // The first translation was made before the new name was entered, so the element
                // is translated again. If STAFF exists and schema AB also has a STAFF, the entry
                // maps AB.STAFF to AB_STAFF.
                sql = TranslateNist(element, names_);
            }
            const Outcome outcome = engine_->Run(sql.sql);
            if (outcome.error) {
                Fail(0, path.filename().string() + ": " + Messages(outcome) + "\n    " + sql.sql);
                continue;
            }
            // Only tables the engine accepted are entered. Load skips statements on other targets,
            // and Reload leaves such targets alone.
            tables_[sql.target] = CreatedColumns(sql.tokens);
        }
    }

    void Load(const fs::path& path) {
        std::string text;
        std::string error;
        if (!ReadScriptFile(path.string(), text, error)) {
            return;  // a data-load module the material does not hold
        }
        const NistFile module = ReadNistFile(text);
        names_.authorization = module.authorization;
        current_ = path.string();
        for (const NistStatement& statement : module.preamble) {
            const NistSql sql = TranslateNist(statement.sql, names_);
            if (!sql.target.empty() && !tables_.contains(sql.target)) {
                continue;  // a table of a schema beyond the entry level
            }
            // The translated form is kept, made while `names_.authorization` is the load module's.
            // Reload can then replay it later, when that field holds the tested module's
            // authorization.
            if (sql.action == NistSql::Action::kRun && !sql.target.empty() &&
                (sql.word == "INSERT" || sql.word == "DELETE")) {
                loads_.push_back(sql);
            }
            RunStatement(std::string(kSetup), statement);
        }
        // Loading marked its own target tables as changed. The loaded rows are the state to return
        // to, so the marks are dropped; otherwise the first Reload would empty and refill these
        // tables for nothing.
        dirty_.clear();
    }

    // The tables the last block changed emptied and loaded again.
    void Reload() {
        if (dirty_.empty()) {
            return;
        }
        // A changed table that no schema created, such as one the module created itself, is not in
        // `tables_` and keeps its rows. The other changed tables are all emptied before the first
        // row goes back in.
        for (const std::string& table : dirty_) {
            if (tables_.contains(table)) {
                engine_->Run("DELETE FROM " + table);
            }
        }
        for (const NistSql& sql : loads_) {
            if (sql.word == "INSERT" && dirty_.contains(sql.target)) {
                const Outcome outcome = engine_->Run(sql.sql);
                if (outcome.error) {
                    Fail(0, "reload: " + Messages(outcome) + "\n    " + sql.sql);
                }
            }
        }
        dirty_.clear();
    }

    static std::string Messages(const Outcome& outcome) {
        std::string text;
        for (const sqlshell::Message& m : outcome.messages) {
            text += (text.empty() ? "" : "; ") + m.state + " " + m.text;
        }
        return text;
    }

    // Whether the statement failed because a view it names is no table.
    bool RefusedForAView(const NistSql& sql, const Outcome& outcome) const {
        for (const sqlshell::Message& m : outcome.messages) {
            if (!m.error || m.text.find("Table not found") == std::string::npos) {
                continue;
            }
            // The name is looked for with its quotes, so a view V1 does not match a message about
            // "V10". The view must also occur among the statement's own tokens.
            for (const Token& t : sql.tokens) {
                if (views_.contains(t.upper) &&
                    m.text.find("\"" + t.upper + "\"") != std::string::npos) {
                    return true;
                }
            }
        }
        return false;
    }

    void RunStatement(const std::string& test, const NistStatement& statement) {
        const NistSql sql = TranslateNist(statement.sql, names_);
        Outcome outcome;
        std::vector<std::string> columns;
        if (sql.action == NistSql::Action::kView) {
            views_.insert(sql.target);
        }
        // This goes by the word and not by the action, so it holds even when the translation does
        // not send COMMIT to the engine. After INSERT into T, COMMIT, UPDATE of U, the next Reload
        // restores U and leaves T as committed.
        if (sql.word == "COMMIT") {
            dirty_.clear();  // the changes stay for the tests after
        }
        if (sql.action == NistSql::Action::kRun) {
            outcome = engine_->Run(sql.sql);
            columns = ResultColumnNames(sql.tokens, tables_);
            // The table is marked even when the statement failed: at worst that costs a reload.
            // CREATE is left out, as it adds a table instead of changing loaded rows.
            if (!sql.target.empty() && sql.word != "CREATE") {
                dirty_.insert(sql.target);
            }
        }
        // Several PASS comments on one statement are judged against the same outcome; the
        // statement is not run again. For a statement that was not run, the outcome is the default
        // one.
        for (std::size_t k = 0; k < statement.passes.size(); ++k) {
            Judge(test, statement, k, sql, outcome, columns);
        }
    }

    void Judge(const std::string& test, const NistStatement& statement, std::size_t k,
               const NistSql& sql, const Outcome& outcome,
               const std::vector<std::string>& columns) {
        const int line = statement.passes[k].line;
        const std::string& text = statement.passes[k].text;
        const long lines = statement.passes[k].lines;
        // Counted before any return, so comments that are skipped or not interpreted use up a
        // number too. The numbers start at 1 and are the key for NistDifferenceOf, so moving this
        // line would shift the listed differences to other checks.
        ++checks_[test];
        const std::optional<PassCheck> check = ReadPass(text);
        if (test == kSetup) {
            // The data-load modules' own checks: counted only when they fail.
            const std::string why = check ? JudgePass(*check, outcome, columns).why : "";
            if (!why.empty()) {
                Fail(line, "data load: " + why + "\n    " + text + "\n    " + sql.sql);
            }
            return;
        }
        // This comes before the skip test: an unread comment on a skipped statement counts as not
        // interpreted, not as outside the dialect.
        if (!check) {
            counts_.not_interpreted += lines;
            report_ << file_ << ":" << line << ": not interpreted: " << text << "\n";
            return;
        }
        if (sql.action == NistSql::Action::kSkip) {
            NotInDialect("transactions and privileges", lines);
            return;
        }
        // A view statement never ran, so its empty outcome is not judged here; it might satisfy a
        // check by chance.
        const PassVerdict verdict = sql.action == NistSql::Action::kView
                                        ? PassVerdict{PassVerdict::Kind::kFailed, "no views"}
                                        : JudgePass(*check, outcome, columns);
        const std::string& why = verdict.why;
        if (verdict.kind == PassVerdict::Kind::kPassed) {
            counts_.passed += lines;
            return;
        }
        if (verdict.kind == PassVerdict::Kind::kUnknownColumn) {
            counts_.not_interpreted += lines;
            report_ << current_ << ":" << line << ": not interpreted (" << why << "): " << text
                    << "\n";
            return;
        }
        // A listed difference does not excuse just any result: its own text is read as a check and
        // must pass. If the module expects 3 rows and the difference says 4, a result of 5 goes on
        // to the tests below and can still fail.
        if (const NistDifference* d = NistDifferenceOf(test, checks_[test])) {
            const std::optional<PassCheck> dialect = ReadPass(d->dialect);
            if (dialect &&
                JudgePass(*dialect, outcome, columns).kind == PassVerdict::Kind::kPassed) {
                NotInDialect(std::string(d->name), lines);
                return;
            }
        }
        if (sql.action == NistSql::Action::kView || RefusedForAView(sql, outcome)) {
            NotInDialect("views", lines);
            return;
        }
        // Fail adds one itself, so the rest of the comment's weight is added here: with `lines` at
        // 3, 2 + 1 makes 3.
        counts_.failed += lines - 1;
        Fail(line, "test " + test + " check " + std::to_string(checks_[test]) + ": " + why +
                       "\n    " + text + "\n    " + sql.sql);
    }

    // Both counts grow by the same amount, so the reasons add up to the total.
    void NotInDialect(const std::string& reason, long lines) {
        counts_.not_in_dialect += lines;
        counts_.reasons[reason] += lines;
    }

    std::string file_;
    const SltOptions& options_;
    std::ostream& report_;
    fs::path sql_folder_;
    fs::path schema_folder_;
    // Null until Run has found the schema list; the methods that run SQL rely on it being set.
    std::unique_ptr<sqlshell::LocalEngine> engine_;
    NistNames names_;
    std::string current_;  // the file whose statements run
    std::set<std::string, std::less<>> views_;
    // Created tables with their column names, which ResultColumnNames uses for a statement's
    // result columns.
    std::map<std::string, std::vector<std::string>, std::less<>> tables_;
    std::vector<NistSql> loads_;
    // Tables changed since the last load, reload or COMMIT.
    std::set<std::string, std::less<>> dirty_;
    std::map<std::string, int> checks_;  // PASS comments judged per test
    SltCounts counts_;
};

}  // namespace

// A new NistRun for each call keeps names, tables and counts of one module from reaching the next.
SltCounts RunNistText(std::string_view file, std::string_view text, const SltOptions& options,
                      std::ostream& report) {
    return NistRun(file, options, report).Run(text);
}

}  // namespace ks::slt
