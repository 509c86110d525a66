// Running test scripts: each record's outcome against what it expects.
#include "tools/sqlshell/logicrunner.h"

#include <algorithm>

#include "tools/sqlshell/logicvalues.h"

namespace ks::sqlshell {
namespace {

// Holds until a hash-threshold record replaces it. It only shapes the failure reports of
// CheckQuery and does not decide whether a query passes.
constexpr long kDefaultThreshold = 8;

std::string MessagesText(const Outcome& outcome) {
    std::string text;
    for (const Message& m : outcome.messages) {
        text += "\n    " + m.state + " " + m.text;
    }
    return text.empty() ? "\n    (no message)" : text;
}

// The values as script lines: one row a line, its values apart by blanks.
std::string Lines(const std::vector<std::string>& values, std::size_t columns) {
    std::string text;
    for (std::size_t i = 0; i < values.size(); ++i) {
        // A break goes before each value whose index is a multiple of `columns`: with 2 columns,
        // before values 0, 2 and 4. At least 1 is used, since a remainder by 0 is undefined.
        text += (i % std::max<std::size_t>(columns, 1) == 0 ? "\n    " : " ") + values[i];
    }
    return text.empty() ? "\n    (no rows)" : text;
}

// Whether the expected lines give the values: one value a line, or (for
// several columns) one row a line with its values apart by single blanks.
bool SameValues(const std::vector<std::string>& expected, const std::vector<std::string>& values,
                std::size_t columns) {
    if (expected == values) {
        return true;
    }
    // The count has to match before the loop indexes `values`: 3 expected lines of 2 columns need
    // 6 values, the last at 2 * 2 + 1 = 5. With one column the comparison above has settled it.
    if (columns < 2 || values.size() != expected.size() * columns) {
        return false;
    }
    for (std::size_t row = 0; row < expected.size(); ++row) {
        std::string line;
        for (std::size_t c = 0; c < columns; ++c) {
            line += (c == 0 ? "" : " ") + values[row * columns + c];
        }
        if (line != expected[row]) {
            return false;
        }
    }
    return true;
}

}  // namespace

RunCounts& RunCounts::operator+=(const RunCounts& other) {
    passed += other.passed;
    failed += other.failed;
    skipped += other.skipped;
    missing += other.missing;
    now_passing += other.now_passing;
    halted = halted || other.halted;
    return *this;
}

std::string CountsLine(const RunCounts& counts) {
    return std::to_string(counts.passed) + " passed, " + std::to_string(counts.failed) +
           " failed, " + std::to_string(counts.missing) + " known missing, " +
           std::to_string(counts.now_passing) + " marked missing but passing, " +
           std::to_string(counts.skipped) + " skipped";
}

// Every condition must let the record run: onlyif NAME skips it unless the engine answers NAME,
// skipif NAME when it does. The missing marks do not skip; they change how Run counts the result.
// A later condition can still skip a marked record, so the mark is only acted on after the loop.
ScriptRunner::Verdict ScriptRunner::Decide(const ScriptRecord& record) const {
    bool missing = false;
    for (const Condition& condition : record.conditions) {
        const std::string_view name = condition.name;
        if (condition.only && name == kMissingMark) {
            missing = true;
        } else if (condition.only && name.starts_with(kMissingMark) &&
                   name.size() > kMissingMark.size() + 1 && name[kMissingMark.size()] == '-') {
            // "missing-abc" asks the engine about "abc"; if it does not answer that, the record
            // runs unmarked. A bare "missing-" has no name and, like "skipif missing", falls to
            // the ordinary test below.
            missing = missing || engine_.Answers(name.substr(kMissingMark.size() + 1));
        } else if (engine_.Answers(name) != condition.only) {
            return Verdict::kSkip;
        }
    }
    return missing ? Verdict::kRunMissing : Verdict::kRun;
}

// Run calls this for each script, so labels and threshold do not carry over from one script to the
// next.
void ScriptRunner::Start() {
    threshold_ = kDefaultThreshold;
    labels_.clear();
    last_ = {};
}

void ScriptRunner::ForgetLabel(std::string_view label) {
    if (const auto entry = labels_.find(label); entry != labels_.end()) {
        labels_.erase(entry);
    }
}

// Does not look at the conditions, which the caller asks about through Applies. A halt is the
// caller's to act on too, as Run does: here it would go on to Check and be run as a statement.
std::string ScriptRunner::RunOne(const ScriptRecord& record) {
    // Cleared first, so that after a hash-threshold or user record last_outcome() does not show an
    // earlier statement.
    last_ = {};
    if (record.kind == RecordKind::kHashThreshold) {
        threshold_ = record.threshold;
        return {};
    }
    if (record.kind == RecordKind::kUser) {
        engine_.SetUser(record.user);
        return {};
    }
    return Check(record);
}

RunCounts ScriptRunner::Run(const Script& script, std::string_view file) {
    RunCounts counts;
    Start();
    // Unreadable records count as failures before anything runs, so a halt cannot hide them.
    for (const ScriptProblem& problem : script.problems) {
        report_ << file << ":" << problem.line << ": unreadable: " << problem.text << "\n";
        ++counts.failed;
    }
    for (const ScriptRecord& record : script.records) {
        // The conditions come before the kind, so a halt under onlyif stops the script only where
        // the engine answers the name. Records after a halt are not counted at all.
        const Verdict verdict = Decide(record);
        if (verdict == Verdict::kSkip) {
            ++counts.skipped;
            continue;
        }
        if (record.kind == RecordKind::kHalt) {
            counts.halted = true;
            break;
        }
        if (record.kind == RecordKind::kHashThreshold || record.kind == RecordKind::kUser) {
            RunOne(record);
            continue;
        }
        const std::string difference = RunOne(record);
        if (verdict == Verdict::kRunMissing) {
            if (difference.empty()) {
                ++counts.now_passing;
                report_ << file << ":" << record.line
                        << ": passes now: drop its \"onlyif missing\" line\n";
            } else {
                ++counts.missing;
            }
        } else if (difference.empty()) {
            ++counts.passed;
        } else {
            ++counts.failed;
            report_ << file << ":" << record.line << ": " << difference << "\n";
        }
    }
    return counts;
}

std::string ScriptRunner::Check(const ScriptRecord& record) {
    if (record.kind == RecordKind::kCursor || record.kind == RecordKind::kFetch) {
        const bool open = record.kind == RecordKind::kCursor;
        last_ = open ? engine_.OpenCursor(record.cursor, record.sql)
                     : engine_.FetchCursor(record.cursor);
        if (last_.error) {
            return (open ? "cursor did not open:" : "fetch failed:") + MessagesText(last_);
        }
        // Opening a cursor passes without any row; a fetch needs at least one.
        return open || !last_.rows.empty() ? std::string() : "fetch found no row";
    }
    last_ = engine_.Run(record.sql);
    return record.kind == RecordKind::kQuery ? CheckQuery(record, last_)
                                             : CheckStatement(record, last_);
}

std::string ScriptRunner::CheckStatement(const ScriptRecord& record, const Outcome& outcome) const {
    if (!record.expect_error) {
        if (outcome.error) {
            return "statement failed:" + MessagesText(outcome);
        }
        // A negative expect_count means that no count is checked.
        if (record.expect_count >= 0 && outcome.rowcount != record.expect_count) {
            return "statement touched " + std::to_string(outcome.rowcount) + " rows, expected " +
                   std::to_string(record.expect_count);
        }
        // One message must carry both the state and the text. An empty text is found in every
        // message, so a state alone is enough.
        const bool warned =
            std::any_of(outcome.messages.begin(), outcome.messages.end(), [&](const Message& m) {
                return !m.error && m.state == record.error_state &&
                       m.text.find(record.error_text) != std::string::npos;
            });
        if (record.expect_warning && !warned) {
            return "statement gave no warning " + record.error_state +
                   (record.error_text.empty() ? "" : " \"" + record.error_text + "\"") + ":" +
                   MessagesText(outcome);
        }
        return {};
    }
    if (!outcome.error) {
        return "statement succeeded, expected an error" +
               (record.error_state.empty() ? std::string() : " " + record.error_state);
    }
    // The first error says why the statement failed; later ones follow from it.
    const auto first = std::find_if(outcome.messages.begin(), outcome.messages.end(),
                                    [](const Message& m) { return m.error; });
    // An outcome flagged as an error but without an error message fails here, even when the script
    // names no state.
    const bool as_expected = first != outcome.messages.end() &&
                             (record.error_state.empty() || first->state == record.error_state) &&
                             first->text.find(record.error_text) != std::string::npos;
    if (!as_expected) {
        return "statement failed otherwise than expected (" + record.error_state +
               (record.error_text.empty() ? "" : " \"" + record.error_text + "\"") +
               "):" + MessagesText(outcome);
    }
    return {};
}

std::string ScriptRunner::CheckQuery(const ScriptRecord& record, const Outcome& outcome) {
    if (outcome.error) {
        return "query failed:" + MessagesText(outcome);
    }
    if (!outcome.has_rows) {
        return "query gave no result rows";
    }
    const std::size_t columns = record.types.size();
    if (static_cast<std::size_t>(outcome.columns) != columns) {
        return "query gave " + std::to_string(outcome.columns) + " columns, its types " +
               std::to_string(columns);
    }
    const std::vector<std::string> values = ScriptValues(outcome.rows, record.types, record.sort);
    const std::string hash = HashLine(values);
    if (!record.label.empty()) {
        // The first query of a label stores its hash, even if it then differs from its expected
        // lines. Later ones must give the same hash, each taken after the query's own sort mode is
        // applied.
        const auto [entry, added] = labels_.try_emplace(record.label, hash);
        if (!added && entry->second != hash) {
            return "query of label " + record.label + " differs from its first: " + hash +
                   ", first " + entry->second;
        }
    }
    const bool hashed = record.expected.size() == 1 && IsHashLine(record.expected[0]);
    // Without expected lines a query passes only when it gives no values.
    if (hashed ? record.expected[0] == hash : SameValues(record.expected, values, columns)) {
        return {};
    }
    std::string expected;
    for (const std::string& line : record.expected) {
        expected += "\n    " + line;
    }
    // A long result is shown as its hash when the script expects nothing yet: with the threshold
    // at 8, 3 rows of 3 columns (9 values) show the hash, 4 rows of 2 show their lines. A
    // threshold of 0 turns this off. Where the script expected a hash, the actual hash is shown to
    // compare.
    const bool show_hash = hashed || (threshold_ > 0 && values.size() > std::size_t(threshold_) &&
                                      record.expected.empty());
    return "query result differs" +
           (record.expected_line > 0 ? " (line " + std::to_string(record.expected_line) + ")"
                                     : std::string()) +
           "\n  expected:" + (expected.empty() ? "\n    (no rows)" : expected) +
           "\n  actual:" + (show_hash ? "\n    " + hash : Lines(values, columns));
}

}  // namespace ks::sqlshell
