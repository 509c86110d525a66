// A request of several statements run as one text, and the same statements
// run one at a time, each as its own statement freed before the next; both
// written as the same transcript, so that the two can be compared: per
// result "count N" (INSERT, UPDATE, DELETE) or "rows(R) A|B ..." (R the row
// count the result gives before its first fetch; its rows fetched only
// after the whole request ran), and the messages of a statement that
// failed. A watchdog ends the program when a request does not return.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/inprocstatement/inprocstatement_fixture.h"

namespace ks::brisant::testing {

// Ends the program with a message when it is not destroyed within
// `seconds`: a request waiting for ever on a lock then fails its test
// program instead of holding it until the test driver's time-out.
class HangWatch {
  public:
    HangWatch(std::string what, int seconds) : what_(std::move(what)) {
        watcher_ = std::thread([this, seconds] {
            std::unique_lock<std::mutex> lock(mutex_);
            if (!done_cv_.wait_for(lock, std::chrono::seconds(seconds), [this] { return done_; })) {
                std::fprintf(stderr, "did not return within %d seconds: %s\n", seconds,
                             what_.c_str());
                std::fflush(stderr);
                std::_Exit(3);
            }
        });
    }
    ~HangWatch() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        done_cv_.notify_one();
        watcher_.join();
    }
    HangWatch(const HangWatch&) = delete;
    HangWatch& operator=(const HangWatch&) = delete;

  private:
    std::string what_;
    std::mutex mutex_;
    std::condition_variable done_cv_;
    bool done_ = false;
    std::thread watcher_;
};

// The file types of a catalog of this machine: temporary, D-ISAM and
// GnuCOBOL's files (where GnuCOBOL is at hand), each named by its label.
inline auto LocalFileKinds() {
    return ::testing::Values(FileKind{"Temp", 11}, FileKind{"DISAM", 8}, FileKind{"MicroFocus", 1});
}
inline std::string FileKindLabel(const ::testing::TestParamInfo<FileKind>& info) {
    return info.param.label;
}

// Long enough for a statement under the sanitizers, short beside the test
// driver's time-out.
inline constexpr int kRequestSeconds = 60;

// The statements of a request, split at its semicolons (the tests' texts
// hold none in literals).
inline std::vector<std::string> SplitRequest(std::string_view request) {
    std::vector<std::string> statements;
    std::size_t start = 0;
    while (start <= request.size()) {
        const std::size_t end = std::min(request.find(';', start), request.size());
        std::string_view piece = request.substr(start, end - start);
        while (!piece.empty() && piece.front() == ' ') {
            piece.remove_prefix(1);
        }
        if (!piece.empty()) {
            statements.emplace_back(piece);
        }
        start = end + 1;
    }
    return statements;
}

// The transcript of every result of an executed statement, from its
// current one on; "failed ..." with the messages when it has none.
inline std::vector<std::string> ResultLines(EngineCatalog& db, DBCHANDLE statement) {
    std::vector<std::string> lines;
    if (DBCGetMsgCodeS(db.queue()) < 0) {
        std::string line = "failed";
        for (const std::string& message : Drain(db.queue())) {
            line += " [" + message + "]";
        }
        lines.push_back(line);
    }
    if (statement == nullptr) {
        return lines;
    }
    for (DBCRETURN more = DBC_SUCCESS; more == DBC_SUCCESS;
         more = BNNextResultS(db.queue(), statement)) {
        const std::int32_t count = BNRowCountS(db.queue(), statement);
        if (BNNumResultColsS(db.queue(), statement) == 0) {
            lines.push_back("count " + std::to_string(count));
            continue;
        }
        std::string line = "rows(" + std::to_string(count) + ")";
        for (const std::string& row : db.Rows(statement)) {
            line += " " + row;
        }
        lines.push_back(line);
    }
    DBCFreeMsgsS(db.queue());
    return lines;
}

// `request` run as one text with `attributes`: the transcript of its results.
inline std::vector<std::string> RunAsOne(EngineCatalog& db, const std::string& request,
                                         const std::string& attributes = "") {
    HangWatch watch(request, kRequestSeconds);
    Stmt statement = db.Run(request, {}, attributes);
    return ResultLines(db, statement.get());
}

// The statements of `request` run one at a time: their transcripts in turn.
inline std::vector<std::string> RunOneByOne(EngineCatalog& db, const std::string& request,
                                            const std::string& attributes = "") {
    std::vector<std::string> lines;
    for (const std::string& sql : SplitRequest(request)) {
        HangWatch watch(sql, kRequestSeconds);
        Stmt statement = db.Run(sql, {}, attributes);
        for (std::string& line : ResultLines(db, statement.get())) {
            lines.push_back(std::move(line));
        }
    }
    return lines;
}

}  // namespace ks::brisant::testing
