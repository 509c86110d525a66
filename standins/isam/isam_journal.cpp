// The journal of a transaction of the stand-in ISAM library: what each
// change replaced, put back by a rollback.
#include "standins/isam/isam_file.h"

namespace ks::isam {

// Undo log of one transaction: while journaling is on, Journal saves a copy of a record, or its
// absence, and so must run before the change it covers. Commit drops the log; RollBack replays it.
void IsamFile::Journal(std::uint32_t recnum) {
    if (journaling_) {
        const std::optional<std::string_view> before = Record(recnum);
        journal_.push_back(
            Undo{recnum, before ? std::optional<std::string>(*before) : std::nullopt});
    }
}

void IsamFile::BeginTransaction() {
    journal_.clear();
    journaling_ = true;
}

void IsamFile::Commit() {
    journal_.clear();
    journaling_ = false;
}

int IsamFile::RollBack() {
    std::vector<Undo> journal = std::move(journal_);
    // Ends the transaction before anything is put back; the log was moved out first because Commit
    // clears it.
    Commit();
    if (journal.empty()) {
        return 0;
    }
    if (int error = BeginChange(); error != 0) {
        return error;
    }
    int error = 0;
    // Newest first, so a record changed from A to B to C goes back to B and then to A.
    for (auto undo = journal.rbegin(); undo != journal.rend() && error == 0; ++undo) {
        // A record present now is erased before the old one is stored; one that the transaction
        // added has no old bytes and stays erased.
        if (Record(undo->recnum)) {
            error = Erase(undo->recnum);
        }
        if (error == 0 && undo->before) {
            error = Store(undo->recnum, *undo->before);
        }
    }
    has_current_ = false;
    return EndChange(error);
}

}  // namespace ks::isam
