// What the facade's tests share: a test file server known as "SRV" (and a
// scripted server as "SCRIPT" where a test gives one), the queue, and the
// messages it holds.
#pragma once

#include <gmock/gmock.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "lib/datasrc/facade/dsfacade.h"
#include "lib/dbc/config/handles.h"
#include "tests/support/file_server_setup.h"
#include "tests/support/queue_records.h"
#include "tests/support/scripted_server.h"

namespace ks::test {

inline constexpr const char* kIncompatible = "HY000 The server version is not compatible.";

// Seconds a test waits for a server that does not answer.
inline constexpr int kFacadeReceiveTimeout = 1;

class FacadeTest : public ::testing::Test {
  protected:
    // A scripted server "SCRIPT" answering with `reply`.
    void Script(std::string reply) {
        // The old set-up restores the environment it found when it goes.
        setup_.reset();
        script_ = std::make_unique<ScriptedServer>(std::move(reply));
        setup_ = std::make_unique<FileServerSetup>(
            ks::peers::Transport::kTcp,
            "[SCRIPT]\nConnect='" + script_->ConnectString() +
                ";ReceiveTimeout=" + std::to_string(kFacadeReceiveTimeout) + "'\n");
    }
    FileServerSetup& setup() {
        if (setup_ == nullptr) {
            setup_ = std::make_unique<FileServerSetup>();
        }
        return *setup_;
    }
    ScriptedServer& script() { return *script_; }
    // The version the "DataSource" service of "SRV" announces.
    void AnnounceVersion(int version) {
        std::ofstream(setup().root() / "datasource.version") << version;
    }
    // "STATE text" of every record, the queue emptied.
    std::vector<std::string> Messages() {
        std::vector<std::string> out;
        for (const QueueRecord& r : DrainQueue(queue_)) {
            out.push_back(r.state + " " + r.text);
        }
        DBCFreeMsgsS(queue_);
        return out;
    }
    // Handles of the table `name` still in use.
    int HandlesInUse(const char* name) {
        const int id = DBCGetProcessHandleIdS(queue_, name);
        int count = 0;
        for (DBCHANDLE h = DBCGetProcessNextHandleS(queue_, nullptr, id); h != nullptr;
             h = DBCGetProcessNextHandleS(
                 queue_, reinterpret_cast<DBCHANDLE>(reinterpret_cast<std::intptr_t>(h) + 1), id)) {
            ++count;
        }
        return count;
    }

    ScopedQueue queue_;
    std::unique_ptr<ScriptedServer> script_;
    std::unique_ptr<FileServerSetup> setup_;
};

}  // namespace ks::test
