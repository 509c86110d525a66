// The DBC profile entries: a value by section and entry, section and key lists, a section's lines.
#include "lib/dbc/config/profile.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/base/platform/entryguard.h"
#include "lib/dbc/strings/dbcstring.h"
#include "lib/dbc/config/profile_text.h"

// State of a line iteration: the raw lines of the section and the next one
// to hand out.
struct tagSECTIONDATA {
    std::vector<std::string> lines;
    size_t next = 0;
};
using SECTIONDATA = tagSECTIONDATA;
using PSECTIONDATA = tagSECTIONDATA*;

namespace {

using ks::profile::CopyOut;
using ks::profile::ProfileText;

bool IsBlankName(const KSTCHAR_T* name) {
    return DBCStrLenS(name, DBC_NTS) == 0;
}

// Copies the text cut to the buffer and drops the blanks the cut left at its
// end; the length of what remains.
DBCLEN CopyOutTrimmed(std::string_view text, KSTCHAR_T* buffer, DBCLEN capacity) {
    DBCLEN length = CopyOut(text, buffer, capacity);
    while (length > 0 && buffer[length - 1] == ' ') {
        buffer[--length] = '\0';
    }
    return length;
}

// Each name with its NUL, then the NUL that ends the list. A name that does
// not fit is cut (when a character of it fits) and ends the list.
DBCLEN WriteList(const std::vector<std::string_view>& names, KSTCHAR_T* buffer, DBCLEN capacity) {
    // Room for names and their NULs; the list's own NUL takes the last place.
    size_t room = static_cast<size_t>(capacity) - 1;
    size_t used = 0;
    for (std::string_view name : names) {
        if (used + name.size() + 1 > room) {
            if (room - used >= 2) {
                size_t cut = room - used - 1;
                name.copy(buffer + used, cut);
                used += cut;
                buffer[used++] = '\0';
            }
            break;
        }
        name.copy(buffer + used, name.size());
        used += name.size();
        buffer[used++] = '\0';
    }
    buffer[used] = '\0';
    // An empty list still shows the double NUL when there is room for it.
    if (used == 0 && capacity > 1) {
        buffer[1] = '\0';
    }
    return static_cast<DBCLEN>(used);
}

}  // namespace

DBCLEN DBCGetProfileStringS(const KSTCHAR_T* Section, const KSTCHAR_T* Entry,
                            const KSTCHAR_T* Default, KSTCHAR_T* ReturnBuffer, DBCLEN cReturnBuffer,
                            const KSTCHAR_T* FileName) {
    if (ReturnBuffer == nullptr || cReturnBuffer <= 0) {
        return 0;
    }
    constexpr DBCLEN kFailed = -1;
    const DBCLEN length = ks::GuardEntry(kFailed, [&]() -> DBCLEN {
        std::optional<ProfileText> profile =
            ks::profile::LoadProfile(FileName != nullptr ? FileName : "");
        if (!profile) {
            return CopyOutTrimmed(Default != nullptr ? Default : "", ReturnBuffer, cReturnBuffer);
        }
        if (IsBlankName(Section)) {
            return WriteList(profile->SectionNames(), ReturnBuffer, cReturnBuffer);
        }
        if (IsBlankName(Entry)) {
            return WriteList(profile->KeyNames(Section), ReturnBuffer, cReturnBuffer);
        }
        std::optional<std::string> value = profile->Value(Section, Entry);
        if (!value) {
            return CopyOutTrimmed(Default != nullptr ? Default : "", ReturnBuffer, cReturnBuffer);
        }
        return CopyOutTrimmed(*value, ReturnBuffer, cReturnBuffer);
    });
    // The answer is written only once it is complete, so a failure leaves an
    // empty buffer behind.
    if (length == kFailed) {
        ReturnBuffer[0] = '\0';
        return 0;
    }
    return length;
}

DBCHANDLE DBCFirstProfileLineS(const KSTCHAR_T* Section, KSTCHAR_T* ReturnBuffer,
                               DBCLEN cReturnBuffer, const KSTCHAR_T* FileName) {
    return ks::GuardEntry(nullptr, [&]() -> DBCHANDLE {
        std::optional<ProfileText> profile =
            ks::profile::LoadProfile(FileName != nullptr ? FileName : "");
        if (!profile) {
            return nullptr;
        }
        std::vector<std::string_view> raw =
            profile->SectionLines(Section != nullptr ? Section : "");
        if (raw.empty()) {
            return nullptr;
        }
        auto data = std::make_unique<SECTIONDATA>();
        data->lines.assign(raw.begin(), raw.end());
        CopyOut(data->lines[0], ReturnBuffer, cReturnBuffer);
        data->next = 1;
        return data.release();
    });
}

int DBCNextProfileLineS(DBCHANDLE Handle, KSTCHAR_T* ReturnBuffer, DBCLEN cReturnBuffer) {
    auto* data = static_cast<PSECTIONDATA>(Handle);
    if (data == nullptr) {
        return 0;
    }
    if (data->next >= data->lines.size()) {
        delete data;
        return 0;
    }
    CopyOut(data->lines[data->next++], ReturnBuffer, cReturnBuffer);
    return 1;
}

void DBCCloseProfileS(DBCHANDLE Handle) {
    delete static_cast<PSECTIONDATA>(Handle);
}
