// The ISAM back end of one instance bound to its stand-in library for the
// scope of a test, with its message queue.
#pragma once

#include <string>

#include "lib/base/environment.h"
#include "lib/dbc/msgqueue.h"
#include "lib/files/isam_backend.h"
#include "tests/isam/standin_library.h"
#include "tests/support/queue_records.h"

namespace ks::test {

using ks::files::BackEnd;

struct InstanceCase {
    FHFILETYPE type;
    const char* variable;
    const char* file;
};

inline const InstanceCase kInstances[] = {
    {FH_DISAM, "KESTRUM_LIBRARY_WRAP32", KS_ISAM_DISAM_FILE},
    {FH_MBP1K, "KESTRUM_LIBRARY_VCIS1X32", KS_ISAM_MBP1K_FILE},
    {FH_MBP4K, "KESTRUM_LIBRARY_VCISX32", KS_ISAM_MBP4K_FILE}};

// One instance bound to its stand-in for the scope of a test.
class BoundInstance {
  public:
    explicit BoundInstance(const InstanceCase& c)
        : library_(c.variable, StandinPath(c.file)), backend_(ks::files::IsamBackEnd(c.type)) {
        backend_->initialize(queue_);
    }
    ~BoundInstance() { backend_->terminate(queue_); }
    const BackEnd& operator*() const { return *backend_; }
    const BackEnd* operator->() const { return backend_; }
    DBCHANDLE queue() const { return queue_; }

    // "<code>" or "<code> <state> <text>|..." of the queue, emptied.
    std::string Outcome(DBCRETURN code) {
        std::string text = std::to_string(code);
        for (const ks::test::QueueRecord& r : ks::test::DrainQueue(queue_)) {
            text += " " + r.state + " " + r.text + "|";
        }
        DBCFreeMsgsS(queue_);
        return text;
    }

  private:
    ks::os::ScopedEnv library_;
    const BackEnd* backend_;
    ks::test::ScopedQueue queue_;
};

}  // namespace ks::test
