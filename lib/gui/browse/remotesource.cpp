// Listings of a file server's directories through its "Base" service: one
// connection per listing, asked for batches of 128 until the server says
// the listing ends, and ended at the server when the listing is closed.
#include <memory>
#include <string>
#include <vector>

#include "lib/comm/comm.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/dbc/messages/ownqueue.h"
#include "lib/gui/browse/browsesource.h"
#include "lib/wire/baseservice.h"
#include "lib/wire/dbccomm.h"

namespace ks::gui {

namespace {

constexpr auto kBrowseClose = static_cast<unsigned char>(wire::BaseRequest::kBrowseClose);
constexpr auto kBrowseNext = static_cast<unsigned char>(wire::BaseRequest::kBrowseNext);
constexpr DBCLEN kHandleMax = 32;
// Room to see that a name is longer than an entry holds.
constexpr DBCLEN kReceivedNameMax = 1024;

bool Failed(DBCHANDLE queue) {
    const DBCRETURN code = DBCGetMsgCodeS(queue);
    return code < 0 || code == DBC_NO_DATA;
}

class RemoteListing : public BrowseSource {
  public:
    explicit RemoteListing(const std::string& server) : call_(own_, server, wire::BaseRequest::kBrowseOpen) {}
    RemoteListing(const RemoteListing&) = delete;
    RemoteListing& operator=(const RemoteListing&) = delete;

    // Asks the server for a listing of `path`; false when there is none.
    bool Open(const std::string& path) {
        if (!call_.connected()) {
            return false;
        }
        // The call has sent the service's name and this request's code.
        DBCSendStringS(own_, call_.connection(), call_.table(), path.c_str(), DBC_NTS);
        call_.Flush();
        KSTCHAR_T handle[kHandleMax] = {};
        DBCReceiveStringS(own_, call_.connection(), call_.table(), handle, kHandleMax);
        DBCReceiveMsgQueueS(own_, call_.connection(), call_.table(), own_);
        handle_ = handle;
        open_ = !Failed(own_) && !handle_.empty();
        return open_;
    }

    void Fill(DBCHANDLE queue, std::vector<BROWSEENTRY>& batch) override {
        if (!open_ || ended_) {
            return;
        }
        call_.SendCode(kBrowseNext);
        DBCSendStringS(own_, call_.connection(), call_.table(), handle_.c_str(), DBC_NTS);
        DBCSendLongS(own_, call_.connection(), call_.table(), static_cast<std::int32_t>(kBrowseBatch - batch.size()));
        call_.Flush();
        while (batch.size() < kBrowseBatch && !Failed(own_)) {
            const std::int32_t status = DBCReceiveLongS(own_, call_.connection(), call_.table());
            if (status < 0 || status == DBC_NO_DATA || Failed(own_)) {
                ended_ = true;
                break;
            }
            unsigned char type = 0;
            COMMReceiveS(own_, call_.connection(), &type, 1);
            std::vector<KSTCHAR_T> name(kReceivedNameMax, '\0');
            DBCReceiveStringS(own_, call_.connection(), call_.table(), name.data(), kReceivedNameMax);
            const std::string received = name.data();
            if (received.size() >= kBrowseNameMax - 1 || type > BROWSE_CONNECTIONS) {
                DBCRegisterMsgS(own_, "HY000", 0, DBC_ERROR, "The file server listed an entry this side cannot hold: ",
                                received.substr(0, 64).c_str(), nullptr);
                ended_ = true;
                break;
            }
            batch.push_back(MakeEntry(type, received));
        }
        DBCReceiveMsgQueueS(own_, call_.connection(), call_.table(), own_);
        ended_ = ended_ || Failed(own_);
        DBCMoveMessagesS(queue, own_);
    }

    void End(DBCHANDLE queue) override {
        if (open_) {
            call_.SendCode(kBrowseClose);
            DBCSendStringS(own_, call_.connection(), call_.table(), handle_.c_str(), DBC_NTS);
            call_.Flush();
            DBCReceiveMsgQueueS(own_, call_.connection(), call_.table(), own_);
            open_ = false;
        }
        DBCMoveMessagesS(queue, own_);
    }

    DBCHANDLE own() const { return own_; }

  private:
    // The transport's and the server's messages, handed on after each step;
    // it outlives the call, whose end still reports into it.
    dbc::OwnQueue own_;
    wire::BaseServiceCall call_;
    std::string handle_;
    bool open_ = false;
    bool ended_ = false;
};

}  // namespace

std::unique_ptr<BrowseSource> OpenRemoteListing(DBCHANDLE queue, const std::string& server, const std::string& path) {
    auto listing = std::make_unique<RemoteListing>(server);
    const bool open = listing->Open(path);
    const DBCRETURN code = DBCGetMsgCodeS(listing->own());
    DBCMoveMessagesS(queue, listing->own());
    if (code < 0) {
        DBCRegisterMsgCodeS(queue, code);
    }
    if (!open) {
        if (DBCGetMsgCodeS(queue) >= 0) {
            DBCRegisterMsgS(queue, "08001", 0, DBC_ERROR, "The file server could not be reached: ", server.c_str(),
                            nullptr);
        }
        return nullptr;
    }
    return listing;
}

}  // namespace ks::gui
