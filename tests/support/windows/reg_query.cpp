/*
 * Runs reg.exe as a child process with its output sent to a scratch file, then turns the text into
 * name, type and data triples. RegQuery does the process work and hands the text to ParseRegQuery;
 * RegQueryLines flattens that result into sorted strings, while FindShown and AsValue work on the
 * parsed values. A key that holds no values gives an empty vector, which stays distinct from the
 * empty optional of a missing key.
 */
#include "tests/support/windows/reg_query.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <sstream>
#include <string>

#include "lib/base/text/charcase.h"
#include "tests/support/scratch_files.h"

namespace ks::test {

std::vector<ShownRegValue> ParseRegQuery(std::string_view output) {
    std::vector<ShownRegValue> values;
    std::istringstream lines{std::string(output)};
    for (std::string line; std::getline(lines, line);) {
        // getline splits at the line feed only, so the carriage return of a Windows line end would
        // otherwise stay at the end of the data.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        // The key's own line starts at the margin; its values are indented.
        if (line.empty() || line.front() != ' ') {
            continue;
        }
        std::istringstream words(line);
        ShownRegValue value;
        // A line counts only when its second word starts with REG_: "    Port    REG_DWORD
        // 0x2c" gives Port, REG_DWORD and 0x2c.
        if (!(words >> value.name >> value.type) || value.type.rfind("REG_", 0) != 0) {
            continue;
        }
        // Takes the rest of the line, so blanks inside the data survive; a value without data is
        // kept with an empty string.
        std::getline(words >> std::ws, value.data);
        values.push_back(std::move(value));
    }
    return values;
}

std::optional<std::vector<ShownRegValue>> RegQuery(const std::string& key,
                                                   const std::string& scratch_dir) {
    // A file of its own for each query: the console host Wine starts for
    // reg.exe inherits the handle too and may hold it after reg.exe ended.
    static std::atomic<unsigned> next{0};
    const std::string out =
        scratch_dir + "\\reg-query-" + std::to_string(next.fetch_add(1)) + ".txt";
    // The TRUE makes the handle inheritable, which CreateProcessA needs to pass it on as the
    // child's output.
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE file = CreateFileA(out.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        ADD_FAILURE() << "cannot make " << out << ": error " << GetLastError();
        return std::nullopt;
    }
    STARTUPINFOA start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdOutput = file;
    // Errors go to the same file, because the text that tells a missing key from other failures is
    // searched for there.
    start.hStdError = file;
    PROCESS_INFORMATION process{};
    std::string command = "reg.exe query \"" + key + "\"";
    const BOOL started = CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE,
                                        CREATE_NO_WINDOW, nullptr, nullptr, &start, &process);
    // The child holds its own inherited copy, so this one is closed whether or not the start
    // succeeded.
    CloseHandle(file);
    if (!started) {
        return std::nullopt;
    }
    // Stays 1 after a timeout, which leads into the failure branch below.
    DWORD code = 1;
    const bool ended = WaitForSingleObject(process.hProcess, 30000) == WAIT_OBJECT_0;
    if (ended) {
        GetExitCodeProcess(process.hProcess, &code);
    } else {
        TerminateProcess(process.hProcess, 1);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    const std::string output = ReadFileBytes(out);
    if (code != 0) {
        // A missing key is an answer; reg.exe failing otherwise is not, and
        // would read as one.
        std::string lower = output;
        ks::text::ToLower(lower.data(), lower.size());
        if (!ended || lower.find("unable to find") == std::string::npos) {
            ADD_FAILURE() << command << ": "
                          << (ended ? "ended with status " + std::to_string(code)
                                    : std::string("did not end within 30 s"))
                          << ", output \"" << output << "\"";
        }
        return std::nullopt;
    }
    return ParseRegQuery(output);
}

std::vector<std::string> RegQueryLines(const std::string& key, const std::string& scratch_dir) {
    const auto values = RegQuery(key, scratch_dir);
    if (!values) {
        return {"(no key)"};
    }
    std::vector<std::string> lines;
    for (const ShownRegValue& value : *values) {
        lines.push_back(value.name + " " + value.type + " " + value.data);
    }
    // Makes the result independent of the order in which reg.exe lists the values.
    std::sort(lines.begin(), lines.end());
    return lines;
}

const ShownRegValue* FindShown(const std::vector<ShownRegValue>& values, std::string_view name) {
    for (const ShownRegValue& value : values) {
        if (ks::reg::NamesEqual(value.name, name)) {
            // Points into the caller's vector, so it is valid only while that vector lives
            // unchanged.
            return &value;
        }
    }
    return nullptr;
}

std::optional<ks::reg::Value> AsValue(const ShownRegValue& shown) {
    if (shown.type == "REG_SZ") {
        return ks::reg::Value::String(shown.name, shown.data);
    }
    if (shown.type == "REG_DWORD") {
        // Base 16 accepts the 0x prefix: "0x2c" becomes 44. Text without a hexadecimal number
        // makes stoul throw.
        return ks::reg::Value::Dword(
            shown.name, static_cast<std::uint32_t>(std::stoul(shown.data, nullptr, 16)));
    }
    return std::nullopt;
}

}  // namespace ks::test
