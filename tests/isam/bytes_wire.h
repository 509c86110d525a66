// A wire that records what is sent and replays a scripted reply, with
// helpers that write wire strings.
#pragma once

#include <charconv>
#include <initializer_list>
#include <string>

#include "lib/remote/isam_wire.h"

namespace ks::test {

// Sends into `sent`; receives from `reply`, failing once it runs out.
class BytesWire : public ks::remote::IsamWire {
  public:
    explicit BytesWire(std::string reply = {}) : reply_(std::move(reply)) {}
    void SendCode(unsigned char code) override { sent.push_back(static_cast<char>(code)); }
    void SendString(std::string_view text) override {
        sent.append(text);
        sent.push_back('\0');
    }
    void SendLong(std::int32_t value) override { SendString(std::to_string(value)); }
    void SendRaw(const char* bytes, std::size_t size) override { sent.append(bytes, size); }
    void Flush() override {
        sent += "|";
        if (also_sent != nullptr) {
            *also_sent = sent;
        }
    }
    void ReceiveString(std::string& text, std::size_t max) override {
        std::size_t end = reply_.find('\0', at_);
        if (end == std::string::npos) {
            ok_ = false;
            return;
        }
        text = reply_.substr(at_, std::min(end - at_, max));
        at_ = end + 1;
    }
    std::int32_t ReceiveLong() override {
        std::string text;
        ReceiveString(text, 100);
        std::int32_t value = 0;
        std::from_chars(text.data(), text.data() + text.size(), value);
        return ok_ ? value : 0;
    }
    void ReceiveRaw(char* bytes, std::size_t size) override {
        if (reply_.size() - at_ < size) {
            ok_ = false;
            return;
        }
        reply_.copy(bytes, size, at_);
        at_ += size;
    }
    void Break(const char*) override { ok_ = false; }
    bool ok() const override { return ok_; }
    std::size_t unread() const { return reply_.size() - at_; }

    std::string sent;
    std::string* also_sent = nullptr;  // a copy of `sent` kept by the test

  private:
    std::string reply_;
    std::size_t at_ = 0;
    bool ok_ = true;
};

// Wire strings of numbers and texts, joined.
inline std::string L(std::initializer_list<long> values) {
    std::string out;
    for (long v : values) {
        out += std::to_string(v) + '\0';
    }
    return out;
}
inline std::string S(const std::string& text) {
    return text + '\0';
}
// A status block of success.
inline const std::string kOkStatus = L({0, 0, 48, 48, 48, 48});

}  // namespace ks::test
