// A state the bridge keeps per open file, by the address of the file's
// File Control Description. Reads of one file follow each other, and every
// call passes through several such states: the file found last is kept, so
// that the calls after it find their state without a search of the map.
// Like the maps it holds, it is used under the caller's handler lock.
#pragma once

#include <map>

namespace ks::mfbridge {

template <typename State>
class FileStates {
  public:
    // The state of `fcd`; null where it has none.
    State* Find(const unsigned char* fcd) {
        if (last_ != nullptr && fcd == last_fcd_) {
            return last_;
        }
        const auto found = states_.find(fcd);
        if (found == states_.end()) {
            return nullptr;
        }
        Keep(fcd, found->second);
        return last_;
    }

    // The state of `fcd`, a new one where it had none (std::bad_alloc
    // without memory).
    State& Get(const unsigned char* fcd) {
        if (last_ != nullptr && fcd == last_fcd_) {
            return *last_;
        }
        State& state = states_[fcd];
        Keep(fcd, state);
        return state;
    }

    void Erase(const unsigned char* fcd) {
        if (fcd == last_fcd_) {
            last_fcd_ = nullptr;
            last_ = nullptr;
        }
        states_.erase(fcd);
    }

  private:
    // A map's entry stays where it is until it is erased.
    void Keep(const unsigned char* fcd, State& state) {
        last_fcd_ = fcd;
        last_ = &state;
    }

    std::map<const unsigned char*, State> states_;
    const unsigned char* last_fcd_ = nullptr;
    State* last_ = nullptr;
};

}  // namespace ks::mfbridge
