// What was read from the last few distinct attribute strings of one kind,
// kept by their exact text and shared by the threads of the process, so
// that a string met again is not read again.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "lib/dbc/messages/msgqueue.h"

namespace ks::dbc {

template <typename Settings, std::size_t kEntries = 8>
class KeptSettings {
  public:
    // The settings of `text`: kept ones when the same text was read before,
    // else `read(queue, text, length)`, kept when it reported no error.
    template <typename Read>
    Settings Of(DBCHANDLE queue, const char* text, DBCLEN length, Read read) {
        if (text == nullptr) {
            return {};
        }
        const std::string_view key(
            text, length == DBC_NTS ? std::char_traits<char>::length(text)
                                    : static_cast<std::size_t>(std::max<DBCLEN>(length, 0)));
        {
            std::lock_guard hold(lock_);
            for (const auto& [string, settings] : entries_) {
                if (string.has_value() && *string == key) {
                    return settings;
                }
            }
        }
        Settings settings = read(queue, key.data(), static_cast<DBCLEN>(key.size()));
        if (DBCGetMsgCodeS(queue) >= 0) {
            std::lock_guard hold(lock_);
            entries_[next_] = {std::string(key), settings};
            next_ = (next_ + 1) % entries_.size();
        }
        return settings;
    }

  private:
    std::mutex lock_;
    std::array<std::pair<std::optional<std::string>, Settings>, kEntries> entries_{};
    std::size_t next_ = 0;
};

}  // namespace ks::dbc
