// A browser listing of one path run on a thread of its own for a window:
// the thread collects the entries and tells the window with a posted
// message that some wait; the window's own thread takes them and changes
// its controls. A listing that is cancelled stops at its next entry, and
// a window that is gone is never touched: the thread only posts.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "lib/gui/browse/browser.h"

namespace ks::gui {

class Listing {
  public:
    struct Messages {
        UINT arrived;   // wParam: the listing's id; entries wait to be taken
        UINT finished;  // wParam: the listing's id; every entry was handed over
    };

    // Starts listing `path` for `window`; `title` heads the boxes of the
    // listing's messages (a failed remote listing), shown unless cancelled.
    static std::shared_ptr<Listing> Start(HWND window, Messages messages, std::uintptr_t id, std::string path,
                                          const char* title);

    std::uintptr_t id() const { return id_; }
    std::vector<BROWSEENTRY> Take();
    void Cancel() { cancelled_ = true; }
    bool cancelled() const { return cancelled_; }
    bool done() const { return done_; }

    Listing(HWND window, Messages messages, std::uintptr_t id, std::string path, const char* title);

  private:
    void Run();

    HWND window_;
    Messages messages_;
    std::uintptr_t id_;
    std::string path_;
    const char* title_;
    std::atomic<bool> cancelled_{false};
    std::atomic<bool> done_{false};
    std::mutex lock_;
    std::vector<BROWSEENTRY> waiting_;
};

// Returns once every listing thread has ended (cancel them first): the
// toolkit's code must not be unloaded under a running listing.
void WaitForListings();

}  // namespace ks::gui
