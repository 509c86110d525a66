// The generation run on a worker thread, cancellable between tables.
#include <exception>
#include <system_error>

#include "generator/schema/defgen/generation.h"
#include "lib/dbc/messages/msgqueue.h"

namespace ks::defgen {

// The caller's sink, cancelled also when the run was asked to stop.
class GenerationThread::CancellableSink : public GenerationSink {
  public:
    // Both references must outlive this object; it lives on the worker's stack, and the flag
    // belongs to the GenerationThread.
    CancellableSink(GenerationSink& inner, const std::atomic<bool>& cancel)
        : inner_(inner), cancel_(cancel) {}
    void Progress(std::string_view file, std::string_view table) override {
        inner_.Progress(file, table);
    }
    OverwriteAnswer AskOverwrite(const std::string& path) override {
        return inner_.AskOverwrite(path);
    }
    bool Cancelled() override { return cancel_ || inner_.Cancelled(); }

  private:
    GenerationSink& inner_;
    const std::atomic<bool>& cancel_;
};

GenerationThread::~GenerationThread() {
    // Joins before the queue is destroyed, as the worker still writes to it. No cancel is
    // requested here, so this can last as long as the run.
    if (worker_.joinable()) {
        worker_.join();
    }
    if (run_queue_ != nullptr) {
        DBCDestroyMsgQueueS(run_queue_);
    }
}

GenerationResult GenerationThread::Wait(DBCHANDLE queue) {
    // The result and the run's queue are not guarded by a lock; the join is what makes reading
    // them here valid.
    if (worker_.joinable()) {
        worker_.join();
    }
    if (run_queue_ != nullptr) {
        DBCMoveMessagesS(queue, run_queue_);
        DBCDestroyMsgQueueS(run_queue_);
        run_queue_ = nullptr;
    }
    return std::move(result_);
}

bool DefGenStartGeneration(GenerationThread& thread, PDBSCONNECTION_S repository,
                           GenerationSink& sink) {
    // A finished run stays joinable until Wait is called, so a new start is refused until then.
    // Assigning to a joinable std::thread would end the process.
    if (thread.running_ || thread.worker_.joinable()) {
        return false;
    }
    thread.run_queue_ = DBCCreateMsgQueueS(nullptr);
    if (thread.run_queue_ == nullptr) {
        return false;
    }
    thread.cancel_requested_ = false;
    thread.result_ = {};
    // Set before the thread starts: a short run could otherwise clear the flag first and leave it
    // true for good.
    thread.running_ = true;
    try {
        thread.worker_ = std::thread([&thread, repository, &sink] {
            GenerationThread::CancellableSink cancellable(sink, thread.cancel_requested_);
            try {
                thread.result_ = GenerateSelectedTables(thread.run_queue_, repository, cancellable);
            } catch (const std::exception& e) {
                // An exception that left the thread function would end the process, so it becomes
                // an error of the run.
                DBCRegisterMsgS(thread.run_queue_, "HY000", 0, DBC_ERROR, e.what());
                thread.result_.code = DBC_ERROR;
                thread.result_.status = "Finished with errors";
            }
            thread.running_ = false;
        });
    } catch (const std::system_error&) {
        thread.running_ = false;
        return false;
    }
    return true;
}

}  // namespace ks::defgen
