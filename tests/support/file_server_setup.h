// A test file server (tests/peers) known to this process as the server
// "SRV" of "kestrum.ini" in a private Windows directory, serving a private
// root directory; "NOCONN" is a server section without "Connect".
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "lib/base/platform/process/environment.h"
#include "lib/base/platform/files/tempfile.h"
#include "tests/peers/fileserver.h"
#include "tests/support/channel_directory.h"
#include "tests/support/scratch_files.h"

namespace ks::test {

// A server section "DOWN" whose server does not listen, for `ini_extra`.
inline constexpr const char* kUnreachableServer =
    "[DOWN]\nConnect='Protocol=TCP;Host=127.0.0.1;Port=1'\n";

class FileServerSetup {
  public:
    explicit FileServerSetup(ks::peers::Transport transport = ks::peers::Transport::kTcp,
                             std::string ini_extra = "")
        : local_dir_("KESTRUM_LOCAL_DIR", channels_.path()),
          server_(std::make_unique<ks::peers::TestFileServer>(root_.path(), transport)),
          ini_extra_(std::move(ini_extra)) {
        WriteProfile();
    }
    // The server's root; files a test puts there are on "//SRV/".
    std::filesystem::path root() const { return root_.path(); }
    ks::peers::TestFileServer& server() { return *server_; }
    // Makes the server misbehave; rewrites the profile, since a detached
    // server's command line carries its faults.
    void SetFault(ks::peers::Fault fault, std::string_view service,
                  int code = ks::peers::kAnyRequest) {
        server_->SetFault(fault, service, code);
        WriteProfile();
    }

    // Ends an in-process server: its connections close as when the server
    // process ends.
    void StopServer() { server_.reset(); }
    // Adds "ReceiveTimeout" to the server's connection string.
    void SetReceiveTimeout(int seconds) {
        connect_extra_ = ";ReceiveTimeout=" + std::to_string(seconds);
        WriteProfile();
    }

  private:
    void WriteProfile() {
        WriteFileBytes(windir_.path() + "/kestrum.ini",
                       "[SRV]\nConnect='" + server_->ConnectString() + connect_extra_ + "'" +
                           "\n[NOCONN]\nCodeTranslation=\n" + ini_extra_);
    }

    ks::os::ScopedTempDirectory windir_{"kswin"};
    ks::os::ScopedEnv windir_env_{"KESTRUM_WINDIR", windir_.path()};
    ScopedChannelDirectory channels_;
    ks::os::ScopedEnv local_dir_;
    ks::os::ScopedTempDirectory root_{"ksroot"};
    std::unique_ptr<ks::peers::TestFileServer> server_;
    std::string ini_extra_;
    std::string connect_extra_;
};

}  // namespace ks::test
