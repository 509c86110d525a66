// The generation run: the definitions of every selected table, then the
// CREATE script(s), the DROP script(s) and one record-definition file per
// table in the output directory, as the repository attributes of the
// output settings say. What the run shows and asks goes through a sink, so
// that a window or a headless caller serves it alike.
#pragma once

#include <atomic>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "generator/repository/tlmdb.h"
#include "lib/base/containers/handle.h"

namespace ks::defgen {

enum class OverwriteAnswer { kYes, kYesToAll, kNo, kCancel };

class GenerationSink {
  public:
    virtual ~GenerationSink() = default;
    // The file being written (or what is being done) and the table, after
    // which the progress goes one step on.
    virtual void Progress(std::string_view file, std::string_view table) = 0;
    // Asked before an existing file is replaced.
    virtual OverwriteAnswer AskOverwrite(const std::string& path) = 0;
    // True once the user asked to stop; the run ends at the next table.
    virtual bool Cancelled() = 0;
};

// A sink without a user: every overwrite question gets the same answer, the
// progress is kept as "file|table" lines, and it never cancels by itself.
class HeadlessSink : public GenerationSink {
  public:
    explicit HeadlessSink(OverwriteAnswer answer) : answer_(answer) {}
    void Progress(std::string_view file, std::string_view table) override;
    OverwriteAnswer AskOverwrite(const std::string& path) override;
    bool Cancelled() override { return cancelled_; }

    const std::vector<std::string>& progress() const { return progress_; }
    const std::vector<std::string>& asked() const { return asked_; }

  private:
    OverwriteAnswer answer_;
    bool cancelled_ = false;
    std::vector<std::string> progress_;
    std::vector<std::string> asked_;
};

struct GenerationResult {
    DBCRETURN code = 0;
    std::string status;                        // the one-line status
    std::vector<std::string> not_overwritten;  // files the user kept
};

// Runs the generation; every message of the run goes to `queue`.
GenerationResult GenerateSelectedTables(DBCHANDLE queue, PDBSCONNECTION_S repository,
                                        GenerationSink& sink);

// A generation run on a worker thread of its own, as the Generate page
// starts it, with a message queue of the run's own. The thread gets the
// platform's default stack. Destroying it waits for the run's end.
class GenerationThread {
  public:
    GenerationThread() = default;
    ~GenerationThread();
    GenerationThread(const GenerationThread&) = delete;
    GenerationThread& operator=(const GenerationThread&) = delete;

    // True from a successful start until the run has ended.
    bool running() const { return running_; }
    // The run ends at its next table, with the status "Operation cancelled".
    void RequestCancel() { cancel_requested_ = true; }
    // Waits for the run's end; its messages move into `queue`. An empty
    // result when no run was started.
    GenerationResult Wait(DBCHANDLE queue);

  private:
    friend bool DefGenStartGeneration(GenerationThread& thread, PDBSCONNECTION_S repository,
                                      GenerationSink& sink);
    class CancellableSink;

    std::thread worker_;
    std::atomic<bool> running_ = false;
    std::atomic<bool> cancel_requested_ = false;
    DBCHANDLE run_queue_ = nullptr;
    GenerationResult result_;
};

// Starts the run over the selected tables of `repository` on `thread`, which
// must not be running; `sink` serves the worker thread until the run ends.
// False when the thread could not be started (nothing ran).
bool DefGenStartGeneration(GenerationThread& thread, PDBSCONNECTION_S repository,
                           GenerationSink& sink);

// The file name part that `name` may be: no path separators, drive or
// device names, "." or "..", nor control characters.
bool IsSafeFileName(std::string_view name);

}  // namespace ks::defgen
