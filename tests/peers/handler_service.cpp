// The file handler's service "MicroFocus": one request (4) answered by a
// long, 1: this server serves Micro Focus files.
#include <string>

#include "tests/peers/service.h"

namespace ks::peers {

namespace {

constexpr int kMicroFocusRequest = 4;

class HandlerService : public Service {
  public:
    explicit HandlerService(std::string_view name) : name_(name) {}
    std::string_view name() const override { return name_; }

    bool Serve(Session& session) override {
        const int code = session.ReceiveCode();
        if (code != kMicroFocusRequest) {
            return false;
        }
        Reply reply;
        reply.Long(1);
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
