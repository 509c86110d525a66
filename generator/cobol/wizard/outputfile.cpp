// The output files of a run: written beside their names, put in their places only when the run ends well.
#include "generator/cobol/wizard/outputfile.h"

#include <cerrno>
#include <cstring>

#include "lib/base/platform/process/process.h"
#include "lib/dbc/messages/msgqueue.h"

namespace ks::quickwiz {

namespace {

void ReportFileError(DBCHANDLE queue, const std::string& name, const std::string& separator,
                     const std::string& reason) {
    if (queue != nullptr) {
        const std::string text = name + separator + reason;
        DBCRegisterMsgS(queue, "HY000", 0, DBC_ERROR, text.c_str());
    }
}

// Writes `text` whole into a new file `path`; the run-time library's text
// for the error when it cannot.
bool WriteWhole(const std::string& path, const std::string& text, std::string& error) {
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (file == nullptr) {
        error = std::strerror(errno);
        return false;
    }
    bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    int code = errno;
    if (std::fclose(file) != 0 && written) {
        written = false;
        code = errno;
    }
    if (!written) {
        error = std::strerror(code);
        std::remove(path.c_str());
    }
    return written;
}

}  // namespace

std::string FreshName(const std::string& name) {
    return name + "." + std::to_string(os::ProcessId()) + ".new";
}

bool OutputFile::Open(const std::string& name, std::string& error) {
    Discard();
    const std::string fresh = FreshName(name);
    file_ = std::fopen(fresh.c_str(), "w");
    if (file_ == nullptr) {
        // The new file is made beside the named one: a directory that takes
        // no new file refuses it even where the named file could be written.
        error = std::string(std::strerror(errno)) + ": \"" + name +
                "\" cannot be written (its new text is first written to \"" + fresh +
                "\" in the same directory)";
        return false;
    }
    name_ = name;
    fresh_ = fresh;
    written_ = 0;
    return true;
}

DBCRETURN OutputFile::Write(DBCHANDLE queue, const std::string& text) {
    if (file_ == nullptr) {
        ReportFileError(queue, name_, ": ", std::strerror(EBADF));
    } else if (std::fwrite(text.data(), 1, text.size(), file_) != text.size()) {
        ReportFileError(queue, name_, ": ", std::strerror(errno));
    } else {
        written_ += text.size();
    }
    return DBCGetMsgCodeS(queue);
}

void OutputFile::Put(DBCHANDLE queue, const std::string& name, const std::string& text) {
    Further further{name, FreshName(name)};
    std::string error;
    if (!WriteWhole(further.fresh, text, error)) {
        ReportFileError(queue, name, ":  ", error);
        return;
    }
    further_.push_back(std::move(further));
}

bool OutputFile::ReplaceAll(std::string& reason) {
    for (Further& further : further_) {
        if (!ReplaceFileWith(further.fresh, further.name, reason)) {
            reason = further.name + ": " + reason;
            return false;
        }
        further.fresh.clear();
    }
    if (!ReplaceFileWith(fresh_, name_, reason)) {
        reason = name_ + ": " + reason;
        return false;
    }
    fresh_.clear();
    further_.clear();
    return true;
}

bool OutputFile::Finish(DBCHANDLE queue, bool cancelled) {
    if (file_ == nullptr) {
        return false;
    }
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (!closed) {
        ReportFileError(queue, name_, ": ", std::strerror(errno));
    }
    std::string reason;
    if (cancelled) {
        reason = "the run was cancelled";
    } else if (DBCGetMsgCodeS(queue) < 0 || written_ == 0) {
        reason = DBCGetMsgCodeS(queue) < 0 ? "the run ended with errors" : "the run wrote nothing";
    } else if (ReplaceAll(reason)) {
        return true;
    } else {
        DBCRegisterMsgS(queue, "HY000", 0, DBC_ERROR, reason.c_str());
        reason = "it could not be replaced";
    }
    const std::size_t beside = further_.size();
    Discard();
    std::string text = name_ + " was not written";
    if (beside != 0) {
        text += ", nor the " + std::to_string(beside) + " files beside it";
    }
    text += ": " + reason + ".";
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
    for (const Further& further : further_) {
        if (!further.fresh.empty()) {
            std::remove(further.fresh.c_str());
        }
    }
    further_.clear();
}

}  // namespace ks::quickwiz
