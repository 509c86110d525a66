// The output file of a run: written beside the name, put in its place only when the run ends well.
#include "generator/cobol/wizard/outputfile.h"

#include <cerrno>
#include <cstring>

#include "lib/base/platform/process/process.h"
#include "lib/dbc/messages/msgqueue.h"

namespace ks::quickwiz {

namespace {

void ReportFileError(DBCHANDLE queue, const std::string& name, const std::string& reason) {
    if (queue != nullptr) {
        const std::string text = name + ": " + reason;
        DBCRegisterMsgS(queue, "HY000", 0, DBC_ERROR, text.c_str());
    }
}

}  // namespace

bool OutputFile::Open(const std::string& name, std::string& error) {
    Discard();
    const std::string fresh = name + "." + std::to_string(os::ProcessId()) + ".new";
    file_ = std::fopen(fresh.c_str(), "w");
    if (file_ == nullptr) {
        error = std::strerror(errno);
        return false;
    }
    name_ = name;
    fresh_ = fresh;
    written_ = 0;
    return true;
}

DBCRETURN OutputFile::Write(DBCHANDLE queue, const std::string& text) {
    if (file_ == nullptr) {
        ReportFileError(queue, name_, std::strerror(EBADF));
    } else if (std::fwrite(text.data(), 1, text.size(), file_) != text.size()) {
        ReportFileError(queue, name_, std::strerror(errno));
    } else {
        written_ += text.size();
    }
    return DBCGetMsgCodeS(queue);
}

bool OutputFile::Finish(DBCHANDLE queue) {
    if (file_ == nullptr) {
        return false;
    }
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (!closed) {
        ReportFileError(queue, name_, std::strerror(errno));
    }
    std::string reason;
    if (DBCGetMsgCodeS(queue) < 0 || written_ == 0) {
        reason = DBCGetMsgCodeS(queue) < 0 ? "the run ended with errors" : "the run wrote nothing";
    } else if (ReplaceFileWith(fresh_, name_, reason)) {
        fresh_.clear();
        return true;
    } else {
        ReportFileError(queue, name_, reason);
        reason = "it could not be replaced";
    }
    Discard();
    const std::string text = name_ + " was not written: " + reason + ".";
    DBCRegisterMsgS(queue, "01000", 0, DBC_SUCCESS_WITH_INFO, text.c_str());
    return false;
}

void OutputFile::Discard() {
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
    if (!fresh_.empty()) {
        std::remove(fresh_.c_str());
        fresh_.clear();
    }
}

}  // namespace ks::quickwiz
