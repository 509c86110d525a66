// GnuCOBOL's run time, started in a process that is not a COBOL program (an
// ODBC application reading Micro Focus files through the driver), puts its
// own handler on SIGINT, SIGTERM, SIGSEGV and others: Ctrl-C would then end
// the application with "caught signal" instead of reaching its own handler.
// The run time is started between the capture and the restore of a
// HostSignals, which leaves every signal as the application had it.
#pragma once

#include <csignal>
#include <vector>

namespace ks::mfbridge {

class HostSignals {
  public:
    HostSignals() noexcept;
    ~HostSignals();
    HostSignals(const HostSignals&) = delete;
    HostSignals& operator=(const HostSignals&) = delete;

  private:
    struct Kept {
        int signal;
        struct sigaction action;
    };
    std::vector<Kept> kept_;
};

}  // namespace ks::mfbridge
