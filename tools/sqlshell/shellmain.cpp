// The command line of sqlshell.
#include "tools/sqlshell/shellmain.h"

#include <exception>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "tools/sqlshell/logicrunner.h"
#include "tools/sqlshell/shellengine.h"
#include "tools/sqlshell/shellprint.h"
#include "tools/sqlshell/statementsplit.h"

namespace ks::sqlshell {
namespace {

// Turns the argument list into a CommandLine and then takes one of two paths, plain statements or
// test scripts. Both paths read each input whole before running it, send results to out and
// complaints to err, and return the process's exit code. The statement path keeps one engine for
// all its files, while the script path builds a new one for each. The code 2 also covers an
// unreadable file and a caught exception, even after earlier input has run.
constexpr int kUsageError = 2;

// Parse fills this, and the run functions only read it. An empty files list means standard input
// for statements, but is refused with --test.
struct CommandLine {
    ShellOptions options;
    bool test = false;
    bool echo = false;
    std::string password_file;
    std::vector<std::string> files;
};

constexpr const char* kUsage =
    "usage: sqlshell [--test] [--dir DIR] [--create] [--type temp|isam|mf]\n"
    "                [--catalog-type T] [--layout NAME] [--protected] [--user NAME]\n"
    "                [--password-file FILE]\n"
    "                [--echo] [FILE...]\n";

bool Parse(const std::vector<std::string>& args, CommandLine& line, std::ostream& err) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Takes the next argument as the value and moves i past it, so the loop does not see it
        // again as an option or a file. The value is not examined: "--dir --echo" sets the
        // directory to "--echo" and leaves echo off.
        auto value = [&](std::string& target) {
            if (i + 1 >= args.size()) {
                err << "sqlshell: " << arg << " needs a value\n";
                return false;
            }
            target = args[++i];
            return true;
        };
        bool ok = true;
        if (arg == "--test") {
            line.test = true;
        } else if (arg == "--echo") {
            line.echo = true;
        } else if (arg == "--create") {
            line.options.create = true;
        } else if (arg == "--protected") {
            line.options.protect = true;
        } else if (arg == "--dir") {
            ok = value(line.options.directory);
        } else if (arg == "--type") {
            ok = value(line.options.file_type);
        } else if (arg == "--catalog-type") {
            ok = value(line.options.catalog_type);
        } else if (arg == "--layout") {
            ok = value(line.options.layout);
        } else if (arg == "--user") {
            ok = value(line.options.user);
        } else if (arg == "--password-file") {
            ok = value(line.password_file);
        } else if (arg.size() > 1 && arg[0] == '-') {
            err << "sqlshell: unknown option " << arg << "\n";
            ok = false;
        } else {
            // A lone "-" lands here too, since the option test wants more than one character;
            // ReadText takes it as standard input.
            line.files.push_back(arg);
        }
        if (!ok) {
            return false;
        }
    }
    // Checked after the loop, so the order of the options does not matter. An empty name means the
    // option was not given and passes.
    for (const std::string* type : {&line.options.file_type, &line.options.catalog_type}) {
        if (!type->empty() && FileTypeOf(*type) == nullptr) {
            err << "sqlshell: unknown file type " << *type << " (temp, isam or mf)\n";
            return false;
        }
    }
    if (!line.password_file.empty()) {
        std::ifstream file(line.password_file, std::ios::binary);
        // A file of no bytes fails here, while one that starts with a line break gives an empty
        // password.
        if (!file || !std::getline(file, line.options.password)) {
            err << "sqlshell: cannot read " << line.password_file << "\n";
            return false;
        }
        // Binary mode keeps the "\r" of a CRLF line end: "abc\r\n" is read as "abc\r" and becomes
        // "abc".
        if (!line.options.password.empty() && line.options.password.back() == '\r') {
            line.options.password.pop_back();
        }
    }
    if (line.test && line.files.empty()) {
        err << "sqlshell: --test needs the scripts to run\n";
        return false;
    }
    // Each script wants a catalog of its own.
    if (line.test && line.files.size() > 1 && !line.options.directory.empty()) {
        err << "sqlshell: --test with --dir runs one script\n";
        return false;
    }
    return true;
}

bool ReadText(const std::string& file, std::istream& in, std::string& text) {
    if (file == "-") {
        // Stream buffer iterators skip no whitespace, so the line breaks that end "--" comments
        // survive.
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return !in.bad();
    }
    std::ifstream stream(file, std::ios::binary);
    if (!stream) {
        return false;
    }
    text.assign(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
    return !stream.bad();
}

void PrintMessages(const std::vector<Message>& messages, std::ostream& err) {
    for (const Message& m : messages) {
        err << m.state << " " << m.text << "\n";
    }
}

// A failed statement does not stop the run; it only turns the final code to 1. An unreadable file
// does stop it with 2, after the statements of the files before it have already run.
int RunStatements(const CommandLine& line, std::istream& in, std::ostream& out, std::ostream& err) {
    LocalEngine engine(line.options);
    if (!engine.ok()) {
        err << "sqlshell: the catalog does not open\n";
        PrintMessages(engine.messages(), err);
        return kUsageError;
    }
    bool failed = false;
    const std::vector<std::string> files =
        line.files.empty() ? std::vector<std::string>{"-"} : line.files;
    for (const std::string& file : files) {
        std::string text;
        if (!ReadText(file, in, text)) {
            err << "sqlshell: cannot read " << file << "\n";
            return kUsageError;
        }
        for (const SqlPiece& piece : SplitStatements(text)) {
            if (line.echo) {
                // The splitter drops the ";", so it is put back here, even for a last statement
                // that had none.
                out << piece.text << ";\n";
            }
            const Outcome outcome = engine.Run(piece.text);
            PrintOutcome(outcome, out);
            // Pushes the outcome out before the next statement starts, which may take long.
            out.flush();
            failed = failed || outcome.error;
        }
    }
    return failed ? 1 : 0;
}

int RunScripts(const CommandLine& line, std::istream& in, std::ostream& out, std::ostream& err) {
    RunCounts total;
    for (const std::string& file : line.files) {
        std::string text;
        if (!ReadText(file, in, text)) {
            err << "sqlshell: cannot read " << file << "\n";
            return kUsageError;
        }
        // Built inside the loop, so each script's engine is destroyed before the next one is made.
        LocalEngine engine(line.options);
        if (!engine.ok()) {
            err << "sqlshell: the catalog does not open\n";
            PrintMessages(engine.messages(), err);
            return kUsageError;
        }
        ScriptRunner runner(engine, out);
        const RunCounts counts = runner.Run(ReadScript(text), file);
        out << file << ": " << CountsLine(counts) << (counts.halted ? " (halted)" : "") << "\n";
        total += counts;
    }
    // With a single script the total would only repeat its own line.
    if (line.files.size() > 1) {
        out << "total: " << CountsLine(total) << "\n";
    }
    return total.ok() ? 0 : 1;
}

}  // namespace

// Only a Parse failure prints the usage text. Both run functions are called inside the try, so a
// std::exception from the engine or a script becomes a message and code 2.
int ShellMain(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
              std::ostream& err) {
    try {
        CommandLine line;
        if (!Parse(args, line, err)) {
            err << kUsage;
            return kUsageError;
        }
        return line.test ? RunScripts(line, in, out, err) : RunStatements(line, in, out, err);
    } catch (const std::exception& e) {
        err << "sqlshell: " << e.what() << "\n";
        return kUsageError;
    }
}

}  // namespace ks::sqlshell
