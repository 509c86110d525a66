// The ISAM back end of one instance bound to its stand-in library for the
// scope of a test, with its message queue; the places its files may lie:
// a private directory or a test file server.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "lib/base/platform/process/environment.h"
#include "lib/base/platform/files/tempfile.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/files/backends/isam_backend.h"
#include "tests/isam/standin_library.h"
#include "tests/support/file_server_setup.h"
#include "tests/support/queue_records.h"

namespace ks::test {

using ks::files::BackEnd;

struct InstanceCase {
    FHFILETYPE type;
    const char* variable;  // null: the instance has no local library
    const char* file;
};

inline const InstanceCase kInstances[] = {
    {FH_DISAM, "KESTRUM_LIBRARY_WRAP32", KS_ISAM_DISAM_FILE},
    {FH_MBP1K, "KESTRUM_LIBRARY_VCIS1X32", KS_ISAM_MBP1K_FILE},
    {FH_MBP4K, "KESTRUM_LIBRARY_VCISX32", KS_ISAM_MBP4K_FILE}};
inline const InstanceCase kCisamInstance = {FH_CISAM, nullptr, nullptr};

// An instance and where its files lie: locally, or on a server reached by
// TCP or started as a detached child for every connection.
struct PathCase {
    const char* label;
    const InstanceCase& instance;
    bool remote;
    ks::peers::Transport transport = ks::peers::Transport::kTcp;
};
inline const PathCase kPaths[] = {
    {"D-ISAM", kInstances[0], false},
    {"mbp-1K", kInstances[1], false},
    {"mbp-4K", kInstances[2], false},
    {"C-ISAM on a server", kCisamInstance, true},
    {"D-ISAM on a server", kInstances[0], true},
    {"mbp-1K on a server", kInstances[1], true},
    {"mbp-4K on a server", kInstances[2], true},
    {"C-ISAM on a detached server", kCisamInstance, true, ks::peers::Transport::kDetached},
};

// Where a test's files lie: a private directory, or the root of a test file
// server that this process knows as "SRV".
class FilePlace {
  public:
    explicit FilePlace(bool remote, ks::peers::Transport transport = ks::peers::Transport::kTcp) {
        if (remote) {
            server_.emplace(transport);
        }
    }
    explicit FilePlace(const PathCase& path) : FilePlace(path.remote, path.transport) {}
    // The name of file `name` for the back end.
    std::string File(const std::string& name) const {
        return server_ ? "//SRV/" + name : dir_.File(name);
    }
    // The directory that holds the files.
    std::string Dir() const { return server_ ? server_->root().string() : dir_.path(); }
    FileServerSetup* server() { return server_ ? &*server_ : nullptr; }

  private:
    ks::os::ScopedTempDirectory dir_;
    std::optional<FileServerSetup> server_;
};

// One instance bound to its stand-in for the scope of a test.
class BoundInstance {
  public:
    explicit BoundInstance(const InstanceCase& c) : backend_(ks::files::BackEndOf(c.type)) {
        if (c.variable != nullptr) {
            library_.emplace(c.variable, StandinPath(c.file));
        }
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
    std::optional<ks::os::ScopedEnv> library_;
    const BackEnd* backend_;
    ks::test::ScopedQueue queue_;
};

// What `transcript(instance, file name, directory)` writes on every path
// of kPaths, in their order, with the file's name in it made "NAME" (the
// name in messages differs by directory only).
template <typename Transcript>
std::vector<std::string> TranscriptsOnEveryPath(const std::string& file, Transcript transcript) {
    std::vector<std::string> transcripts;
    for (const PathCase& c : kPaths) {
        BoundInstance be(c.instance);
        FilePlace place(c);
        const std::string name = place.File(file);
        std::string text = transcript(be, name, place.Dir());
        for (std::size_t at; (at = text.find(name)) != std::string::npos;) {
            text.replace(at, name.size(), "NAME");
        }
        transcripts.push_back(std::move(text));
    }
    return transcripts;
}

}  // namespace ks::test
