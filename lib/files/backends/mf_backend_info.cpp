// The file query of the Micro Focus back end: the handler describes the file
// and the answer is an attribute string the back end itself reads.

#include <algorithm>
#include <string>

#include "lib/dbc/strings/dbcstring.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/files/backends/mf_backend_file.h"
#include "lib/mf/keyblock.h"
#include "lib/mf/opcodes.h"

namespace ks::files::mf {
namespace {

constexpr std::size_t kKeyBuffer = 4096;
constexpr const KSTCHAR_T* kDamagedToDescribe = "The file to describe is damaged: ";

const char* OrganizationName(KSBYTE_T organization) {
    constexpr const char* kNames[] = {"LineSequential", "Sequential", "Indexed", "Relative"};
    return organization < std::size(kNames) ? kNames[organization] : "Undefined";
}

const char* FormatName(KSBYTE_T format) {
    for (const NamedValue& named : kFormatNames) {
        if (named.value == format) {
            return named.name;
        }
    }
    return "Default";
}

std::string GetKeys(MfFile& file) {
    const auto keys = QueriedKeys(file);
    std::string text = "Keys={";
    for (std::size_t k = 0; k < keys.size(); ++k) {
        text += k == 0 ? "{" : ",{";
        text += "Unique=";
        text += keys[k].unique ? "Yes" : "No";
        text += ";Components={";
        for (std::size_t c = 0; c < keys[k].components.size(); ++c) {
            text += c == 0 ? "{" : ",{";
            text += "Offset=" + std::to_string(keys[k].components[c].offset);
            text += ";Length=" + std::to_string(keys[k].components[c].length) + "}";
        }
        text += "}}";
    }
    return text + "}";
}

std::string GetAttributes(MfFile& file) {
    const ks::mf::Fcd fcd = file.view();
    std::string text = "Organization=";
    text += OrganizationName(fcd.organization());
    text += ";RecordingMode=";
    text += fcd.recordingmode() == 1 ? "Variable" : "Fixed";
    text += ";MaxRecLen=" + std::to_string(fcd.maxreclength());
    text += ";MinRecLen=" + std::to_string(fcd.minreclength());
    text += ";Format=";
    text += FormatName(fcd.fileformat());
    if (fcd.organization() == ks::mf::kOrganizationIndexed) {
        text += ";" + GetKeys(file);
    }
    return text;
}

}  // namespace

std::unique_ptr<MfFile> QueryFile(DBCHANDLE hMsgQueue, const KSTCHAR_T* FileName) {
    auto file = PrepareFile(hMsgQueue, FileName, nullptr, kKeyBuffer);
    if (!file) {
        return nullptr;
    }
    // A pooled block is emptied of what an earlier query wrote into it.
    if (file->Settle()) {
        std::copy(file->keys().begin(), file->keys().end(), file->block->keys.begin());
    }
    CallWhileBusy(*file, ks::mf::op::kQueryFile);
    if (IsDamaged(*file)) {
        // Reading the file through to describe it found its keys' indexes
        // and its records at odds: a check by every key tells the rest.
        const std::string reason = StatusReason(kDamagedToDescribe, *file) +
                                   ". Check every key of it as \"A writer killed mid-write\" in"
                                   " docs/sql-over-cobol-files.md shows";
        DBCRegisterMsgS(hMsgQueue, "HY000", -1, DBC_ERROR, kDamagedToDescribe,
                        file->filename.c_str(), reason.c_str());
        return nullptr;
    }
    if (file->view().status() != ks::mf::FileStatus::Of("00")) {
        return nullptr;
    }
    return file;
}

std::vector<ks::mf::KeyDefinition> QueriedKeys(MfFile& file) {
    // The handler fills at most the buffer; its own length is not trusted
    // beyond it.
    return ks::mf::ReadKeyBlock(file.view().keydefaddress(), kKeyBuffer);
}

DBCRETURN MFGetFileInfoS(DBCHANDLE hMsgQueue, const KSTCHAR_T* FileName, KSTCHAR_T* Attributes,
                         int* cAttributesMax) {
    auto file = QueryFile(hMsgQueue, FileName);
    if (!file) {
        if (DBCGetMsgCodeS(hMsgQueue) >= 0) {
            DBCRegisterMsgCodeS(hMsgQueue, DBC_NO_DATA);
        }
        return DBCGetMsgCodeS(hMsgQueue);
    }
    try {
        const std::string answer = GetAttributes(*file);
        DBCStrCpyS(hMsgQueue, Attributes, *cAttributesMax, answer.c_str(),
                   static_cast<DBCLEN>(answer.size()));
        *cAttributesMax = static_cast<int>(answer.size());
    } catch (const std::bad_alloc&) {
        DBCRegisterMsgS(hMsgQueue, "HY000", -1, DBC_ERROR, "Not enough memory");
    }
    return DBCGetMsgCodeS(hMsgQueue);
}

}  // namespace ks::files::mf
