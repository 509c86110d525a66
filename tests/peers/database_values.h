// The binding arrays and values of the test database service, kept in
// buffers of the service's own and read and written with the service's own
// wire code (not the client's), so the two check each other.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "generator/client/dbsclient.h"
#include "tests/peers/session.h"

namespace ks::peers {

// A binding array as the client described it, with names and data buffers
// owned here. The entries are those the client sent (up to the smaller of
// its count and capacity); capacity and count are the client's.
class OwnedBindings {
  public:
    // False when the client sent no array: array() is then null.
    bool present() const { return present_; }
    PDBSBINDINGS_S array() { return present_ ? &array_ : nullptr; }

    // Reads a binding array of requests 7 to 10.
    void Receive(Session& session);
    // The array of replies 7 and 8: what the describe filled in, with the
    // client's capacity, namemax and size; `extra` entries more and names
    // `name_pad` characters longer when the reply is to be oversized.
    void SendDescribed(Reply& reply, int extra, std::size_t name_pad) const;
    // Reads the values of requests 5, 11 and 15 into the data buffers;
    // false when values came for an array the service does not have.
    bool ReceiveValues(Session& session);
    // The values of reply 12; `pad` characters or bytes more than the
    // buffers hold when the reply is to be oversized.
    void SendValues(Reply& reply, std::size_t pad) const;

  private:
    bool present_ = false;
    DBSBINDINGS_S array_{};
    std::vector<DBSBINDING_S> items_;
    std::vector<std::string> names_;
    std::vector<std::vector<unsigned char>> data_;
    bool items_present_ = false;
};

}  // namespace ks::peers
