// Listings on threads of their own.
#include "lib/gui/files/listing.h"

#include <condition_variable>
#include <thread>
#include <utility>

#include "lib/dbc/messages/msgqueue.h"
#include "lib/gui/window/messagebox.h"

namespace ks::gui {

namespace {

// Runs each listing on a detached thread and counts those threads, so that WaitForListings can
// sleep until none is left. Run puts entries into a waiting list under the listing's lock and
// posts; the window empties that list with Take. The thread holds a shared pointer, so the listing
// outlives a window that drops its own.
std::mutex running_lock;
std::condition_variable running_changed;
int running = 0;

}  // namespace

Listing::Listing(HWND window, Messages messages, std::uintptr_t id, std::string path, const char* title)
    : window_(window), messages_(messages), id_(id), path_(std::move(path)), title_(title) {}

std::shared_ptr<Listing> Listing::Start(HWND window, Messages messages, std::uintptr_t id, std::string path,
                                        const char* title) {
    auto listing = std::make_shared<Listing>(window, messages, id, std::move(path), title);
    {
        std::lock_guard<std::mutex> hold(running_lock);
        // Counted before the thread exists, or a wait in between would see zero and return too
        // early.
        ++running;
    }
    try {
        std::thread([listing] {
            listing->Run();
            std::lock_guard<std::mutex> hold(running_lock);
            --running;
            running_changed.notify_all();
        }).detach();
    } catch (...) {
        std::lock_guard<std::mutex> hold(running_lock);
        --running;
        // Without a thread the listing still reports its end, so the window isn't left waiting.
        listing->done_ = true;
        PostMessageA(window, messages.finished, id, 0);
    }
    return listing;
}

std::vector<BROWSEENTRY> Listing::Take() {
    std::lock_guard<std::mutex> hold(lock_);
    return std::exchange(waiting_, {});
}

void Listing::Run() {
    DBCHANDLE queue = DBCCreateMsgQueueS(nullptr);
    PBROWSEHANDLE handle = BrowseOpenS(queue, path_.c_str(), DBC_NTS);
    BROWSEENTRY entry{};
    while (!cancelled_ && handle != nullptr && BrowseNextS(queue, handle, &entry) == DBC_SUCCESS) {
        bool first = false;
        {
            std::lock_guard<std::mutex> hold(lock_);
            // Only the entry that ends an empty list is announced: three entries before a Take
            // cause one message.
            first = waiting_.empty();
            waiting_.push_back(entry);
        }
        if (first) {
            PostMessageA(window_, messages_.arrived, id_, 0);
        }
    }
    BrowseCloseS(queue, handle);
    // Set before the post, so done() is already true when the window handles the message.
    done_ = true;
    PostMessageA(window_, messages_.finished, id_, 0);
    if (!cancelled_) {
        DisplayMsgQueue(window_, queue, title_);
    }
    DBCDestroyMsgQueueS(queue);
}

void WaitForListings() {
    std::unique_lock<std::mutex> hold(running_lock);
    running_changed.wait(hold, [] { return running == 0; });
}

}  // namespace ks::gui
