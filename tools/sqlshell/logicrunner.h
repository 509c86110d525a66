// Runs a test script against an engine and reports every record whose
// outcome differs from what the script expects, with file and line.
//
// Records marked "onlyif missing" describe what the engine does not do yet:
// they run, and their failures are counted apart; one that passes is
// reported, so that its mark goes once the engine does it. "onlyif
// missing-NAME" marks a record so only where the engine answers NAME (a
// file type): elsewhere it runs as any record.
#pragma once

#include <map>
#include <ostream>
#include <string>
#include <string_view>

#include "tools/sqlshell/logicscript.h"
#include "tools/sqlshell/outcome.h"

namespace ks::sqlshell {

// The name of the mark of records the engine does not pass yet.
inline constexpr std::string_view kMissingMark = "missing";

struct RunCounts {
    int passed = 0;
    int failed = 0;  // also the script's unreadable records
    int skipped = 0;
    int missing = 0;      // marked missing, and still failing
    int now_passing = 0;  // marked missing, yet passing: an error
    bool halted = false;

    bool ok() const { return failed == 0 && now_passing == 0; }
    RunCounts& operator+=(const RunCounts& other);
};

class ScriptRunner {
  public:
    ScriptRunner(Engine& engine, std::ostream& report) : engine_(engine), report_(report) {}

    // Runs the records of `script` (read from `file`) in order.
    RunCounts Run(const Script& script, std::string_view file);

    // One record at a time, for runners of their own: Start before the
    // first; Applies tells whether the record's skipif and onlyif lines let
    // it run here; RunOne runs it (hash-threshold and user take effect) and
    // gives what differs from what it expects, empty when it passes.
    // last_outcome() is what the engine gave for its statement or query.
    void Start();
    bool Applies(const ScriptRecord& record) const { return Decide(record) != Verdict::kSkip; }
    std::string RunOne(const ScriptRecord& record);
    const Outcome& last_outcome() const { return last_; }
    // Whether a query of `label` gave its result already; ForgetLabel lets
    // the next query of the label give it anew.
    bool KnowsLabel(std::string_view label) const { return labels_.contains(label); }
    void ForgetLabel(std::string_view label);

  private:
    enum class Verdict { kSkip, kRun, kRunMissing };
    Verdict Decide(const ScriptRecord& record) const;
    // An empty text when the record passes, else what differs.
    std::string Check(const ScriptRecord& record);
    std::string CheckStatement(const ScriptRecord& record, const Outcome& outcome) const;
    std::string CheckQuery(const ScriptRecord& record, const Outcome& outcome);

    Engine& engine_;
    std::ostream& report_;
    long threshold_ = 0;
    Outcome last_;
    std::map<std::string, std::string, std::less<>> labels_;  // label: hash line
};

// One line of counts: "N passed, N failed, ...".
std::string CountsLine(const RunCounts& counts);

}  // namespace ks::sqlshell
