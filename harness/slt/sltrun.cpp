// Running published scripts in the dialect.
#include "harness/slt/sltrun.h"

#include <algorithm>
#include <map>
#include <set>
#include <optional>
#include <vector>

#include "harness/slt/dialectform.h"
#include "harness/slt/scripttranslate.h"
#include "harness/slt/sqltokens.h"
#include "harness/slt/storedrows.h"
#include "tools/sqlshell/logicrunner.h"
#include "tools/sqlshell/logicvalues.h"

namespace ks::slt {
namespace {

using sqlshell::Outcome;
using sqlshell::RecordKind;
using sqlshell::ScriptRecord;
using sqlshell::ScriptRunner;
using sqlshell::SortMode;

// What a statement gave, as one comparable text: its error, its row count,
// or the hash of its values (rows sorted by `sort`).
std::string ResultKey(const Outcome& outcome, std::string types, SortMode sort) {
    // The first error message's state and text make up the key, so two runs that fail in different
    // ways get different keys.
    if (outcome.error) {
        std::string text = "error";
        for (const sqlshell::Message& m : outcome.messages) {
            if (m.error) {
                return text + " " + m.state + " " + m.text;
            }
        }
        return text;
    }
    // A statement without rows is known by its count alone: 3 changed rows give "rows 3".
    if (!outcome.has_rows) {
        return "rows " + std::to_string(outcome.rowcount);
    }
    // A type string that does not fit the columns is replaced by one 'T' per column, so types "I"
    // with 3 columns become "TTT" and each column has a type.
    if (types.size() != static_cast<std::size_t>(outcome.columns)) {
        types.assign(static_cast<std::size_t>(outcome.columns), 'T');
    }
    return sqlshell::HashLine(sqlshell::ScriptValues(outcome.rows, types, sort));
}

// An outcome flagged as an error may carry no error message; then only a difference that asks for
// neither state nor text matches. Otherwise the first error message decides: an empty state
// accepts any state, and an empty text is found in any text.
bool MatchesDifference(const Outcome& outcome, const Difference& difference) {
    const auto first = std::find_if(outcome.messages.begin(), outcome.messages.end(),
                                    [](const sqlshell::Message& m) { return m.error; });
    if (first == outcome.messages.end()) {
        return difference.state.empty() && difference.text.empty();
    }
    return (difference.state.empty() || first->state == difference.state) &&
           first->text.find(difference.text) != std::string::npos;
}

// Runs one script, up to twice. RunKeyed executes the translation with keys, judges its records
// and leaves their results as comparable texts in a vector; RunWithoutKeys executes the
// translation without keys and compares with that vector. Position i must stand for the same
// record in the script, in both translations and in the vector, so a translation may neither drop
// nor add records. Counts, definitions and view names build up during the run, so one object
// serves one script.
class FileRun {
  public:
    FileRun(std::string_view file, const SltOptions& options, std::ostream& report)
        : file_(file), options_(options), report_(report) {}

    SltCounts Run(std::string_view text) {
        const sqlshell::Script script = sqlshell::ReadScript(text);
        for (const sqlshell::ScriptProblem& problem : script.problems) {
            report_ << file_ << ":" << problem.line << ": unreadable: " << problem.text << "\n";
            ++counts_.failed;
        }
        const Translation keyed = TranslateScript(
            script, options_.shell.file_type == "mf" ? IndexForm::kUniqueFirstKeys
                                                     : IndexForm::kKeys);
        // A slot stays empty for a record that is skipped, folded, not reached, or neither
        // statement nor query; RunWithoutKeys compares none of those.
        std::vector<std::optional<std::string>> keys(keyed.records.size());
        // This gates AgreesOverStoredRows: without SQLite, or without such a NULL in the script, a
        // failed query is never replayed there.
        numeric_nulls_ = StoredRowsJudgeAvailable() && WritesNumericNulls(script);
        // Without an open catalog there are no results to compare with, so the second run is left
        // out too.
        if (!RunKeyed(script, keyed, keys)) {
            return counts_;
        }
        if (keyed.indexes) {
            RunWithoutKeys(TranslateScript(script, IndexForm::kNone), keys);
        }
        return counts_;
    }

  private:
    // Puts a new engine into `engine`, one for each of the two runs. False means the failure is
    // already reported and counted, and the caller must return without running anything on it.
    bool Open(std::unique_ptr<sqlshell::LocalEngine>& engine) {
        engine = std::make_unique<sqlshell::LocalEngine>(options_.shell);
        if (engine->ok()) {
            return true;
        }
        report_ << file_ << ": the catalog does not open\n";
        for (const sqlshell::Message& m : engine->messages()) {
            report_ << "    " << m.state << " " << m.text << "\n";
        }
        ++counts_.failed;
        return false;
    }

    void Fail(int line, const std::string& text) {
        ++counts_.failed;
        report_ << file_ << ":" << line << ": " << text << "\n";
    }

    // Keeps the published CREATE TABLE and CREATE VIEW statements of the
    // tables and views that exist after `record`, and the names of views.
    void TrackDefinitions(const ScriptRecord& record) {
        if (record.kind != RecordKind::kStatement) {
            return;
        }
        const Tokens t = Tokenize(record.sql);
        // The name follows the word for the object's kind: index 2 in CREATE TABLE t1, index 3 in
        // CREATE TEMP TABLE t1. In both, t[name - 1] is TABLE.
        std::size_t name = 2;
        if (t.size() > 3 && t[0].Is("CREATE") && (t[1].Is("TEMP") || t[1].Is("TEMPORARY"))) {
            ++name;
        }
        if (t.size() <= name || t[name].kind != Token::Kind::kWord) {
            return;
        }
        const bool table = t[name - 1].Is("TABLE");
        const bool view = t[name - 1].Is("VIEW");
        if (t[0].Is("CREATE") && (table || view)) {
            // Kept whether or not the engine accepted the statement, and as published rather than
            // translated, because SQLite is the one that will read it.
            definitions_[t[name].upper] = record.sql;
            if (view) {
                views_.insert(t[name].upper);
            }
        } else if (t[0].Is("DROP") && (table || view)) {
            definitions_.erase(t[name].upper);
        }
    }

    // Whether the statement reads a view the script defines: the dialect
    // has none, so the view was never created.
    bool ReadsView(const std::string& sql) const {
        const Tokens t = Tokenize(sql);
        // A statement that only makes or removes a view does not count as reading it. Any other
        // counts as soon as one of its words equals a view's name, whatever the case; delimited
        // names are not looked at.
        return !(t.size() > 1 && (t[0].Is("CREATE") || t[0].Is("DROP"))) &&
               std::any_of(t.begin(), t.end(), [&](const Token& token) {
                   return token.kind == Token::Kind::kWord && views_.contains(token.upper);
               });
    }

    // Whether SQLite, over the rows the engine stores, answers the query as
    // the engine did.
    bool AgreesOverStoredRows(sqlshell::Engine& engine, const ScriptRecord& published,
                              const ScriptRecord& record, const Outcome& outcome) {
        std::vector<std::string> definitions;
        for (const auto& [name, sql] : definitions_) {
            if (!views_.contains(name)) {
                definitions.push_back(sql);
            }
        }
        // The map goes by name, not by creation. The two passes put tables ahead of views, so view
        // A1 and table T1 come out as T1, A1.
        for (const auto& [name, sql] : definitions_) {
            if (views_.contains(name)) {
                definitions.push_back(sql);
            }
        }
        // SQLite gets the published text, not the translated one. Both results are sorted by rows,
        // so a different row order is no disagreement, while a missing answer never counts as
        // agreement.
        const std::optional<Outcome> answer =
            AnswerOverStoredRows(engine, definitions, published.sql);
        return answer && ResultKey(*answer, record.types, SortMode::kRowSort) ==
                             ResultKey(outcome, record.types, SortMode::kRowSort);
    }

    // Runs the records in order and sorts each statement or query into passed, explained or
    // failed. False means only that the catalog did not open; failed records still give true, so
    // the run without keys follows.
    bool RunKeyed(const sqlshell::Script& script, const Translation& translation,
                  std::vector<std::optional<std::string>>& keys) {
        std::unique_ptr<sqlshell::LocalEngine> engine;
        if (!Open(engine)) {
            return false;
        }
        ScriptRunner runner(*engine, report_);
        runner.Start();
        for (std::size_t i = 0; i < translation.records.size(); ++i) {
            const TranslatedRecord& entry = translation.records[i];
            const ScriptRecord& record = entry.record;
            // Asked before the halt test, so a halt meant for another engine does not end the
            // script.
            if (!runner.Applies(record)) {
                ++counts_.skipped;
                continue;
            }
            if (record.kind == RecordKind::kHalt) {
                break;
            }
            // A folded record is never run. It counts once per construct, so one with two
            // constructs adds 2 to not_in_dialect.
            if (entry.folded) {
                for (Construct construct : entry.constructs) {
                    ++counts_.not_in_dialect;
                    ++counts_.reasons[std::string(DifferenceOf(construct).name)];
                }
                continue;
            }
            // Read before the run, because RunOne may store this record's own result under the
            // label, and Explain needs to know whether an earlier query had set it.
            const bool label_known = record.label.empty() || runner.KnowsLabel(record.label);
            const std::string difference = runner.RunOne(record);
            if (record.kind != RecordKind::kStatement && record.kind != RecordKind::kQuery) {
                continue;
            }
            // A copy, because Explain may run the record again in its standard form and so replace
            // the runner's last outcome. The key too is taken from this first run, since
            // RunWithoutKeys executes the dialect's text and not the standard form.
            const Outcome outcome = runner.last_outcome();
            keys[i] = ResultKey(outcome, record.types, SortMode::kRowSort);
            const Difference* reason = nullptr;
            if (!difference.empty()) {
                // Explanations are tried in a fixed order: the record's own constructs, then a
                // view that was never created (errors only), then stored NULLs (answered queries
                // only). A record that none of them covers is a failure.
                reason = Explain(entry, outcome, label_known, runner);
                if (reason == nullptr && outcome.error && ReadsView(record.sql)) {
                    reason = &DifferenceOf(Construct::kViewNeverCreated);
                } else if (reason == nullptr && numeric_nulls_ && !outcome.error &&
                           record.kind == RecordKind::kQuery &&
                           AgreesOverStoredRows(*engine, script.records[i], record, outcome)) {
                    reason = &DifferenceOf(Construct::kNumericNullStored);
                }
            }
            TrackDefinitions(script.records[i]);
            if (difference.empty()) {
                ++counts_.passed;
            } else if (reason != nullptr) {
                ++counts_.not_in_dialect;
                ++counts_.reasons[std::string(reason->name)];
            } else {
                Fail(record.line, difference);
            }
            // Done for failed and explained queries as well, since the other orders are held
            // against the engine's own first answer and not against the published one.
            if (record.kind == RecordKind::kQuery && !outcome.error) {
                CheckFromOrders(*engine, record, outcome);
            }
        }
        return true;
    }

    // The intended difference that explains a failed record, or null.
    // `label_known`: an earlier query of its label gave the label's result.
    const Difference* Explain(const TranslatedRecord& entry, const Outcome& outcome,
                              bool label_known, ScriptRunner& runner) {
        // A refused construct excuses only an error whose message fits it; an unrelated error in
        // the same record is not covered.
        for (Construct construct : entry.constructs) {
            const Difference& difference = DifferenceOf(construct);
            if (difference.refused && outcome.error && MatchesDifference(outcome, difference)) {
                return &difference;
            }
        }
        // A GROUP BY name taken for the alias may also leave a column of the
        // select list or HAVING ungrouped: an error the standard form has not.
        const bool grouped_alias =
            std::find(entry.constructs.begin(), entry.constructs.end(),
                      Construct::kGroupByAlias) != entry.constructs.end();
        // An error gets past this point only with kGroupByAlias. Without a standard form there is
        // nothing to run as proof, so the record stays unexplained.
        if ((outcome.error && !grouped_alias) || entry.standard.empty()) {
            return nullptr;
        }
        // The dialect's meaning differs: the query must pass once the standard
        // meaning is written out, and its label takes that result.
        ScriptRecord standard = entry.record;
        standard.sql = entry.standard;
        // The failed run may have left the dialect's result under the label, and the standard form
        // must not be held against that. A label set by an earlier query is kept, so the standard
        // form still has to match that query.
        if (!label_known) {
            runner.ForgetLabel(standard.label);
        }
        if (!runner.RunOne(standard).empty()) {
            return nullptr;
        }
        // Errors without kGroupByAlias have returned above, so the alias is the reason here.
        if (outcome.error) {
            return &DifferenceOf(Construct::kGroupByAlias);
        }
        // The engine answered, only with other values, which a refused construct cannot account
        // for. The first construct that is not refused is named.
        for (Construct construct : entry.constructs) {
            if (!DifferenceOf(construct).refused) {
                return &DifferenceOf(construct);
            }
        }
        return nullptr;
    }

    // Sends the other orders straight to the engine, past the runner, so they change neither its
    // labels nor its last outcome.
    void CheckFromOrders(sqlshell::Engine& engine, const ScriptRecord& record,
                         const Outcome& outcome) {
        const std::vector<std::string> orders = FromOrders(
            Tokenize(record.sql), options_.from_shuffles, static_cast<std::uint32_t>(record.line));
        // Sorting single values instead of rows allows for SELECT *, whose columns follow the FROM
        // list: a row 1, 2 from "a, b" comes back as 2, 1 from "b, a", and both sort to 1, 2.
        const std::string want = ResultKey(outcome, record.types, SortMode::kValueSort);
        for (const std::string& sql : orders) {
            ++counts_.orders;
            const std::string got = ResultKey(engine.Run(sql), record.types, SortMode::kValueSort);
            // An order that ends in an error has an error key, which differs from `want`, so it
            // fails here too. Each differing order counts as its own failure.
            if (got != want) {
                Fail(record.line, "another FROM order gives other values: " + got + ", first " +
                                      want + "\n    " + sql);
            }
        }
    }

    // What RunOne returns is dropped, because the published results were already judged in the
    // keyed run; only the keys are compared. Records without a key are still run, so the runner
    // goes through the same script.
    void RunWithoutKeys(const Translation& translation,
                        const std::vector<std::optional<std::string>>& keys) {
        std::unique_ptr<sqlshell::LocalEngine> engine;
        if (!Open(engine)) {
            return;
        }
        ScriptRunner runner(*engine, report_);
        runner.Start();
        for (std::size_t i = 0; i < translation.records.size(); ++i) {
            const TranslatedRecord& entry = translation.records[i];
            const ScriptRecord& record = entry.record;
            if (!runner.Applies(record) || entry.folded) {
                continue;
            }
            if (record.kind == RecordKind::kHalt) {
                break;
            }
            runner.RunOne(record);
            if (!keys[i]) {
                continue;
            }
            const std::string key =
                ResultKey(runner.last_outcome(), record.types, SortMode::kRowSort);
            ++counts_.compared;
            if (key != *keys[i]) {
                Fail(record.line, "the copy without keys gives " + key + ", with keys " + *keys[i]);
            }
        }
    }

    std::string_view file_;
    const SltOptions& options_;
    std::ostream& report_;
    SltCounts counts_;
    bool numeric_nulls_ = false;  // the script writes NULL into numeric columns
    std::map<std::string, std::string> definitions_;  // name: its published CREATE
    std::set<std::string> views_;
};

}  // namespace

// A counter added to SltCounts must be added here too, or sums over several files lose it. A
// reason not yet in the map starts at 0.
SltCounts& SltCounts::operator+=(const SltCounts& other) {
    passed += other.passed;
    failed += other.failed;
    not_in_dialect += other.not_in_dialect;
    skipped += other.skipped;
    compared += other.compared;
    orders += other.orders;
    not_interpreted += other.not_interpreted;
    for (const auto& [reason, count] : other.reasons) {
        reasons[reason] += count;
    }
    return *this;
}

// Each call has its own FileRun, so definitions and view names of one file never reach the next.
SltCounts RunScriptText(std::string_view file, std::string_view text, const SltOptions& options,
                        std::ostream& report) {
    return FileRun(file, options, report).Run(text);
}

// Differing copies and FROM orders are part of the failed count, so the three numbers can add up
// to more than the records run. Skipped records do not show.
std::string SltCountsLine(const SltCounts& counts) {
    return std::to_string(counts.passed) + " passed, " + std::to_string(counts.failed) +
           " failed, " + std::to_string(counts.not_in_dialect) + " not in dialect";
}

}  // namespace ks::slt
