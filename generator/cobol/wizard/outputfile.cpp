// The output files of a run: written beside their names, put in their places only when the run ends
// well.
#include "generator/cobol/wizard/outputfile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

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
    std::error_code ignored;
    if (std::filesystem::is_directory(name, ignored)) {
        // No file can take a directory's place.
        ReportFileError(queue, name, ":  ", std::strerror(EISDIR));
        return;
    }
    if (!WriteWhole(further.fresh, text, error)) {
        ReportFileError(queue, name, ":  ", error);
        return;
    }
    further_.push_back(std::move(further));
}

bool OutputFile::ReplaceAll(std::string& reason) {
    // Each named file that exists is first moved aside; when one new file
    // cannot take its place, those already placed are taken back and the
    // old ones restored, so that all of them change or none.
    struct Placed {
        std::string name;
        std::string old;  // empty: no file had the name
    };
    std::vector<Placed> placed;
    std::vector<Further> all = further_;
    all.push_back({name_, fresh_});
    bool done = true;
    for (const Further& file : all) {
        Placed place{file.name, {}};
        std::error_code ignored;
        if (std::filesystem::exists(file.name, ignored)) {
            place.old = file.name + "." + std::to_string(os::ProcessId()) + ".old";
            if (!ReplaceFileWith(file.name, place.old, reason)) {
                reason = file.name + ": " + reason;
                done = false;
                break;
            }
        }
        if (!ReplaceFileWith(file.fresh, file.name, reason)) {
            reason = file.name + ": " + reason;
            if (!place.old.empty()) {
                std::string ignored_reason;
                ReplaceFileWith(place.old, file.name, ignored_reason);
            }
            done = false;
            break;
        }
        placed.push_back(std::move(place));
    }
    for (auto at = placed.rbegin(); at != placed.rend(); ++at) {
        if (done) {
            if (!at->old.empty()) {
                std::remove(at->old.c_str());
            }
            continue;
        }
        // Back where it came from: the new file beside the name again.
        std::string ignored_reason;
        const auto fresh = std::find_if(all.begin(), all.end(),
                                        [&](const Further& file) { return file.name == at->name; });
        ReplaceFileWith(at->name, fresh->fresh, ignored_reason);
        if (!at->old.empty()) {
            ReplaceFileWith(at->old, at->name, ignored_reason);
        }
    }
    if (done) {
        fresh_.clear();
        further_.clear();
    }
    return done;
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
