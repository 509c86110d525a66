// Preparing the Micro Focus back end's file record: the name for the
// handler, the attribute string into the File Control Description and the
// key block, the mode string into the open code and lock fields.

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "lib/dbc/strings/attr.h"
#include "lib/dbc/strings/dbcstring.h"
#include "lib/dbc/strings/keptsettings.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/files/backends/mf_backend_file.h"
#include "lib/mf/dataptr.h"
#include "lib/mf/keyblock.h"
#include "lib/mf/opcodes.h"

namespace ks::files::mf {
namespace {

using ks::mf::KeyComponent;
using ks::mf::KeyDefinition;
using Visit = std::function<void(std::string_view keyword, std::string_view value)>;

using Choice = NamedValue;

constexpr Choice kOrganizations[] = {
    {"LineSequential", 0}, {"Sequential", 1}, {"Indexed", 2}, {"Relative", 3}};
constexpr Choice kRecordingModes[] = {{"Fixed", 0}, {"Variable", 1}};
constexpr Choice kAccessModes[] = {{"Sequential", 0x80}, {"Random", 0x84}, {"Dynamic", 0x88}};
constexpr Choice kLockModes[] = {{"Manual", 0x14}, {"Automatic", 0x12}, {"Exclusive", 0x11}};
constexpr Choice kModes[] = {{"Input", 0}, {"Output", 1}, {"IO", 2}, {"Extend", 3}};

bool Is(std::string_view value, const char* name) {
    return DBCStrCmpS(value.data(), static_cast<DBCLEN>(value.size()), name, DBC_NTS) == 0;
}

// Sets `target` to the value of the choice `value` names; false for none.
template <typename Target>
bool Pick(std::string_view value, std::span<const Choice> choices, Target& target) {
    for (const Choice& choice : choices) {
        if (Is(value, choice.name)) {
            target = static_cast<Target>(choice.value);
            return true;
        }
    }
    return false;
}

// A decimal number of at most 31 characters.
long Number(std::string_view value) {
    return std::strtol(std::string(value.substr(0, 31)).c_str(), nullptr, 10);
}

void ForEachPair(DBCHANDLE queue, std::string_view text, const Visit& visit) {
    DBCHANDLE pairs = DBCOpenAttributeStringS(queue, text.data(), static_cast<DBCLEN>(text.size()));
    if (pairs == nullptr) {
        return;
    }
    while (PDBCATTR_S pair = DBCNextAttributeS(queue, pairs)) {
        visit({pair->keyword, static_cast<std::size_t>(pair->ckeyword)},
              {pair->value, static_cast<std::size_t>(pair->cvalue)});
    }
    DBCCloseAttributeStringS(queue, pairs);
}

void ForEachItem(DBCHANDLE queue, std::string_view text,
                 const std::function<void(std::string_view)>& visit) {
    DBCHANDLE items = DBCOpenSeparatedListS(queue, text.data(), static_cast<DBCLEN>(text.size()));
    if (items == nullptr) {
        return;
    }
    while (PDBCSTRING_S item = DBCNextSeparatedItemS(queue, items)) {
        visit({item->data, static_cast<std::size_t>(item->length)});
    }
    DBCCloseSeparatedListS(queue, items);
}

// What `Read` makes of an attribute or mode string, kept by its text for the
// last few distinct strings: every open of a file reads both, and a file
// written with autocommit on is opened anew by every statement.
template <typename Settings, Settings (*Read)(DBCHANDLE, const KSTCHAR_T*)>
Settings KeptReading(DBCHANDLE queue, const KSTCHAR_T* text) {
    static ks::dbc::KeptSettings<Settings> kept;
    return kept.Of(queue, text == nullptr ? "" : text, DBC_NTS,
                   [](DBCHANDLE q, const char* read, DBCLEN) { return Read(q, read); });
}

KeyComponent GetComponent(DBCHANDLE queue, std::string_view text) {
    KeyComponent component;
    ForEachPair(queue, text, [&](std::string_view keyword, std::string_view value) {
        if (Is(keyword, "Offset")) {
            component.offset = static_cast<std::uint32_t>(Number(value));
        } else if (Is(keyword, "Length")) {
            component.length = static_cast<std::uint32_t>(Number(value));
        }
    });
    return component;
}

// GnuCOBOL's handler starts a key of several components on its first
// component alone, so a start on (A, B) lands on the first record of A.
// Components that follow each other in the record are one field of the
// same bytes: they are given as one, which the handler starts on in full.
KeyDefinition JoinAdjacent(KeyDefinition key) {
    std::vector<KeyComponent> joined;
    for (const KeyComponent& component : key.components) {
        if (!joined.empty() && component.length > 0 &&
            joined.back().offset + joined.back().length == component.offset) {
            joined.back().length += component.length;
        } else {
            joined.push_back(component);
        }
    }
    key.components = std::move(joined);
    return key;
}

KeyDefinition GetKey(DBCHANDLE queue, std::string_view text) {
    KeyDefinition key;
    KeyComponent own = GetComponent(queue, text);
    bool listed = false;
    ForEachPair(queue, text, [&](std::string_view keyword, std::string_view value) {
        if (Is(keyword, "Unique")) {
            key.unique = value.empty() || !Is(value, "No");
        } else if (Is(keyword, "Components")) {
            listed = true;
            ForEachItem(queue, value, [&](std::string_view item) {
                key.components.push_back(GetComponent(queue, item));
            });
        }
    });
    if (!listed) {
        key.components.push_back(own);
    }
    return JoinAdjacent(std::move(key));
}

// What the attribute string says, before it goes into a File Control
// Description.
struct Layout {
    KSBYTE_T organization = ks::mf::kOrganizationUnknown;
    KSBYTE_T format = 0;
    KSBYTE_T recording = 0;
    KSBYTE_T compression = 0;
    long maxreclength = 0;
    long minreclength = 0;
    std::vector<KeyDefinition> keys;
};

// A File Control Description holds record lengths of 16 bits.
bool FitsRecordLength(long length) {
    return length >= 0 && length <= std::numeric_limits<std::uint16_t>::max();
}

Layout ReadLayout(DBCHANDLE queue, const KSTCHAR_T* attributes) {
    Layout layout;
    long minimum = -1;
    const std::string_view text = attributes == nullptr ? "" : attributes;
    ForEachPair(queue, text, [&](std::string_view keyword, std::string_view value) {
        if (Is(keyword, "Organization")) {
            Pick(value, kOrganizations, layout.organization);
        } else if (Is(keyword, "MaxRecLen")) {
            layout.maxreclength = layout.minreclength = Number(value);
        } else if (Is(keyword, "MinRecLen")) {
            minimum = Number(value);
        } else if (Is(keyword, "Format")) {
            Pick(value, kFormatNames, layout.format);
        } else if (Is(keyword, "RecordingMode")) {
            Pick(value, kRecordingModes, layout.recording);
        } else if (Is(keyword, "Keys")) {
            layout.keys.clear();
            ForEachItem(queue, value,
                        [&](std::string_view key) { layout.keys.push_back(GetKey(queue, key)); });
        } else if (Is(keyword, "Compression")) {
            layout.compression = static_cast<KSBYTE_T>(Number(value));
        }
    });
    if (minimum >= 0) {
        layout.minreclength = minimum;
    }
    return layout;
}

}  // namespace

std::string HandlerFileName(const std::string& name) {
    return name.find_first_of(" \t\n\v\f\r") == std::string::npos ? name : '"' + name + '"';
}

std::unique_ptr<MfFile> PrepareFile(DBCHANDLE hMsgQueue, const KSTCHAR_T* FileName,
                                    const KSTCHAR_T* Attributes, std::size_t keys_buffer) {
    try {
        auto file = std::make_unique<MfFile>();
        file->filename = FileName == nullptr ? "" : FileName;
        file->handler_name = HandlerFileName(file->filename);
        const Layout layout = KeptReading<Layout, ReadLayout>(hMsgQueue, Attributes);
        if (!FitsRecordLength(layout.maxreclength) || !FitsRecordLength(layout.minreclength)) {
            DBCRegisterMsgS(hMsgQueue, "HY000", -1, DBC_ERROR,
                            "Record length out of range (0 to 65535) for file ",
                            file->filename.c_str());
            return nullptr;
        }
        if (keys_buffer > 0) {
            // The block's length tells the handler the room it may fill.
            std::vector<KSBYTE_T> block(keys_buffer);
            MfSetBinaryValue(static_cast<int>(keys_buffer), block.data(), 2);
            file->SetKeys(std::move(block));
        } else if (!layout.keys.empty()) {
            file->SetKeys(ks::mf::BuildKeyBlock(layout.keys));
        }
        ks::mf::Fcd fcd = file->view();
        fcd.set_header();
        fcd.set_namelength(static_cast<std::uint16_t>(file->handler_name.size()));
        fcd.set_organization(layout.organization);
        fcd.set_fileformat(layout.format);
        fcd.set_recordingmode(layout.recording);
        fcd.set_datacompress(layout.compression);
        fcd.set_maxreclength(static_cast<std::uint16_t>(layout.maxreclength));
        fcd.set_minreclength(static_cast<std::uint16_t>(layout.minreclength));
        // GnuCOBOL's handler takes the record size of a file from the
        // current length at open.
        fcd.set_currentreclen(static_cast<std::uint16_t>(layout.maxreclength));
        fcd.set_openmode(ks::mf::kOpenModeClosed);
        return file;
    } catch (const std::bad_alloc&) {
        DBCRegisterMsgS(hMsgQueue, "HY000", -1, DBC_ERROR, "Not enough memory");
        return nullptr;
    }
}

bool MfFile::Settle() {
    if (block != nullptr) {
        return true;
    }
    // Everything in front of the addresses but the status.
    const std::string_view settings(reinterpret_cast<const char*>(&draft) + 2,
                                    offsetof(MFFCD3, handle) - 2);
    block = ks::mf::AcquireFcdBlock(handler_name, settings, keys_, view().maxreclength());
    if (block == nullptr) {
        return false;
    }
    std::memcpy(&block->fcd, &draft, offsetof(MFFCD3, handle));
    return true;
}

void MfFile::SetKeys(std::vector<KSBYTE_T> key_block) {
    keys_ = std::move(key_block);
    key_definitions_ = ks::mf::ReadKeyBlock(keys_.data(), keys_.size());
    passing_key = 0;  // spans checked against the keys before
}

namespace {

// What a mode string says, the last of each keyword counting; a setting
// left unsaid keeps the file's default.
struct ModeSettings {
    std::uint16_t opcode = 0;  // 0: no "Mode" the open codes know
    KSBYTE_T access = 0;       // 0: no "Access" the access modes know
    KSBYTE_T mode = ks::mf::kOpenModeInput;
    KSBYTE_T lockmode = ks::mf::kLockManual;
    KSBYTE_T otherflags = ks::mf::kOtherNotOptional;
    KSBYTE_T configflags = 1;
    int timeout = 0;
    std::optional<int> retry_timeout;
    int autocommit = 1;
};

ModeSettings ReadMode(DBCHANDLE queue, const KSTCHAR_T* text) {
    ModeSettings settings;
    ForEachPair(queue, text, [&](std::string_view keyword, std::string_view value) {
        if (Is(keyword, "Mode")) {
            if (Pick(value, kModes, settings.mode)) {
                settings.opcode =
                    static_cast<std::uint16_t>(ks::mf::op::kOpenInput + settings.mode);
            }
        } else if (Is(keyword, "Access")) {
            Pick(value, kAccessModes, settings.access);
        } else if (Is(keyword, "Lock")) {
            Pick(value, kLockModes, settings.lockmode);
        } else if (Is(keyword, "IsolationLevel")) {
            if (Is(value, "ReadUncommitted")) {
                settings.otherflags |= ks::mf::kOtherNoLockDetection;
                settings.configflags = 1;
            } else if (Is(value, "ReadCommitted")) {
                settings.configflags = 0;
            }
        } else if (Is(keyword, "Timeout")) {
            settings.timeout = static_cast<int>(Number(value));
        } else if (Is(keyword, "RetryTimeout")) {
            settings.retry_timeout = static_cast<int>(Number(value));
        } else if (Is(keyword, "Autocommit")) {
            if (Is(value, "On")) {
                settings.autocommit = 1;
                settings.lockmode = 0x02;
            } else if (Is(value, "Off")) {
                settings.autocommit = 0;
                settings.lockmode = 0x84;
            }
        }
    });
    return settings;
}

}  // namespace

void SetMode(DBCHANDLE hMsgQueue, MfFile& file, const KSTCHAR_T* Mode) {
    const ModeSettings settings = KeptReading<ModeSettings, ReadMode>(hMsgQueue, Mode);
    ks::mf::Fcd fcd = file.view();
    const bool sequential = fcd.organization() == kOrganizationLineSequential ||
                            fcd.organization() == ks::mf::kOrganizationSequential;
    fcd.set_accessmode(settings.access != 0 ? settings.access : sequential ? 0 : 0x88);
    fcd.set_openmode(ks::mf::kOpenModeClosed);
    fcd.set_statustype(0x80);
    fcd.set_configflags(settings.configflags);
    if (settings.opcode != 0) {
        file.opcode = settings.opcode;
    }
    file.timeout = settings.timeout;
    if (settings.retry_timeout.has_value()) {
        file.retry_timeout = *settings.retry_timeout;
    }
    file.autocommit = settings.autocommit;
    fcd.set_lockmode(settings.mode == ks::mf::kOpenModeInput ? ks::mf::kLockManual
                                                             : settings.lockmode);
    fcd.set_otherflags(settings.otherflags);
    file.remaining_time = file.timeout;
}

}  // namespace ks::files::mf
