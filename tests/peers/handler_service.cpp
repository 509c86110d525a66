// The file handlers' services: one request (99) answered by a long, 1 when
// this server serves the type. The server serves C-ISAM files.
#include <string>

#include "tests/peers/service.h"

namespace ks::peers {

namespace {

constexpr int kIsamRequest = 99;

class HandlerService : public Service {
  public:
    explicit HandlerService(std::string_view name) : name_(name) {}
    std::string_view name() const override { return name_; }

    bool Serve(Session& session) override {
        const int code = session.ReceiveCode();
        if (code != kIsamRequest) {
            return false;
        }
        Reply reply;
        reply.Long(name_ == "C-ISAM" ? 1 : 0);
        return session.ok() && session.Send(reply, name_, code);
    }

  private:
    std::string name_;
};

}  // namespace

std::unique_ptr<Service> MakeHandlerService(std::string_view name) {
    return std::make_unique<HandlerService>(name);
}

}  // namespace ks::peers
