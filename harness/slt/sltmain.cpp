// The command line of slt.
#include "harness/slt/sltmain.h"

#include <charconv>
#include <exception>

#include "harness/slt/differences.h"
#include "harness/slt/nist/nistdifferences.h"
#include "harness/slt/nist/nistfile.h"
#include "harness/slt/nist/nistrun.h"
#include "harness/slt/scriptfile.h"
#include "harness/slt/sltrun.h"

namespace ks::slt {
namespace {

// Reads the options, then runs each file in turn and adds its counts to a total. A file's contents
// decide whether it goes to RunNistText or RunScriptText, and both report to the same stream. The
// exit status is 0 when nothing failed, 1 when some check failed, and 2 for bad arguments, an
// unreadable file or an exception.
constexpr int kUsageError = 2;

constexpr const char* kUsage =
    "usage: slt [--type temp|isam|mf] [--catalog-type T] [--from-shuffles N]\n"
    "           [--differences] FILE...\n";

void PrintDifferences(std::ostream& out) {
    for (const Difference& d : Differences()) {
        out << d.name << " (" << (d.refused ? "refused" : "another result") << "): " << d.reason
            << "\n";
    }
    out << "NIST modules:\n";
    for (const NistDifferenceReason& r : NistDifferenceReasons()) {
        out << r.name << ":";
        // Goes through the whole list once for each reason, so the checks that share a reason come
        // out on one line as test/check, followed by the reason's text.
        for (const NistDifference& d : NistDifferences()) {
            if (d.name == r.name) {
                out << " " << d.test << "/" << d.check;
            }
        }
        out << ": " << r.reason << "\n";
    }
}

}  // namespace

int SltMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    try {
        SltOptions options;
        std::vector<std::string> files;
        for (std::size_t i = 0; i < args.size(); ++i) {
            const std::string& arg = args[i];
            const bool has_value = i + 1 < args.size();
            // Answers at once and ignores whatever follows, files included. Arguments before it
            // have already been checked, so a bad one there still ends with the usage error.
            if (arg == "--differences") {
                PrintDifferences(out);
                return 0;
            }
            // Without a value this test fails and the argument falls through to the unknown-option
            // branch, whose message covers a missing value too.
            if ((arg == "--type" || arg == "--catalog-type") && has_value) {
                const std::string& type = args[++i];
                // Checked here so that a mistyped name is reported before any file is run.
                if (sqlshell::FileTypeOf(type) == nullptr) {
                    err << "slt: unknown file type " << type << " (temp, isam or mf)\n";
                    return kUsageError;
                }
                (arg == "--type" ? options.shell.file_type : options.shell.catalog_type) = type;
            } else if (arg == "--from-shuffles" && has_value) {
                const std::string& value = args[++i];
                const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(),
                                                       options.from_shuffles);
                // The number has to use up the whole argument: "3x" stops before the "x" and is
                // refused, as is "-1", which parses but is below zero.
                if (ec != std::errc() || end != value.data() + value.size() ||
                    options.from_shuffles < 0) {
                    err << "slt: --from-shuffles takes a count\n" << kUsage;
                    return kUsageError;
                }
            } else if (arg.size() > 1 && arg[0] == '-') {
                // A lone "-" does not get here, because the test asks for more than one character;
                // it is taken as a file name.
                err << "slt: unknown option or missing value: " << arg << "\n" << kUsage;
                return kUsageError;
            } else {
                files.push_back(arg);
            }
        }
        if (files.empty()) {
            err << kUsage;
            return kUsageError;
        }
        SltCounts total;
        for (const std::string& file : files) {
            std::string text;
            std::string error;
            // An unreadable file ends the whole run without a total. The results of the files
            // before it have already been written.
            if (!ReadScriptFile(file, text, error)) {
                err << "slt: " << file << ": " << error << "\n";
                return kUsageError;
            }
            if (IsNistText(text)) {
                const SltCounts counts = RunNistText(file, text, options, out);
                out << file << ": " << SltCountsLine(counts) << "; " << counts.not_interpreted
                    << " not interpreted\n";
                // Flushed after each file, so that its result can be seen while the next one runs
                // and is not held back if the run breaks off.
                out.flush();
                total += counts;
                continue;
            }
            const SltCounts counts = RunScriptText(file, text, options, out);
            out << file << ": " << SltCountsLine(counts) << "; " << counts.skipped
                << " for other engines, " << counts.compared << " compared without keys, "
                << counts.orders << " other FROM orders\n";
            out.flush();
            total += counts;
        }
        // Written once for all files together, after the last one, with a count for each reason.
        for (const auto& [reason, count] : total.reasons) {
            out << "not in dialect: " << count << " " << reason << "\n";
        }
        if (total.not_interpreted > 0) {
            out << "not interpreted: " << total.not_interpreted << "\n";
        }
        out << "slt: " << SltCountsLine(total) << "\n";
        // Only failures decide the status. Checks that are not in the dialect or not interpreted
        // are printed above but leave it at 0.
        return total.failed == 0 ? 0 : 1;
    } catch (const std::exception& e) {
        // An exception from any file ends the run here with the same status as a usage error, so
        // it cannot be mistaken for a failed check.
        err << "slt: " << e.what() << "\n";
        return kUsageError;
    }
}

}  // namespace ks::slt
