// The change board on Windows: every look reads the counter in the data
// file's head (a mapped view would stop others from replacing the file).
#include "standins/isam/isam_board.h"

namespace ks::isam {

ChangeBoard::~ChangeBoard() {
    Detach();
}

bool ChangeBoard::Attach(const std::string&, const RawFile& data) {
    data_ = &data;
    return true;
}

void ChangeBoard::Claim() {}

void ChangeBoard::Detach() noexcept {
    data_ = nullptr;
}

bool ChangeBoard::Serves() const {
    return true;
}

bool ChangeBoard::Changes(std::uint64_t& changes) const {
    return data_ != nullptr && HeadCounter(*data_, changes);
}

void ChangeBoard::Publish(std::uint32_t) {}

bool ChangeBoard::Changed(std::uint64_t, std::uint32_t&) const {
    return false;
}

void RemoveBoard(const std::string&) {}

}  // namespace ks::isam
