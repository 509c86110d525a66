// Loading code translation tables from their files, pair by pair; a table stays for the process.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "lib/base/platform/entryguard.h"
#include "lib/base/text/lineends.h"
#include "lib/base/platform/threads/mutex.h"
#include "lib/dbc/config/codetable.h"
#include "lib/dbc/messages/dbcheap.h"
#include "lib/dbc/strings/dbcstring.h"
#include "lib/dbc/messages/entryreport.h"
#include "lib/dbc/messages/msgqueue.h"

namespace {

constexpr const KSTCHAR_T* kCannotLoad = "Cannot load the code translation table ";
constexpr const KSTCHAR_T* kTooMany = "Too many code translation tables to load ";

// Filled in order and never freed, so a handle stays valid for the life of
// the process. Guarded by LoadLock(); translation reads a table without it,
// since a table is complete before its handle is handed out.
TRANSTAB TableList[kMaxTranslationTables];
int TableEntries = 0;

ks::os::CriticalSection& LoadLock() {
    static auto* lock = new ks::os::CriticalSection;
    return *lock;
}

// Larger than any byte, and small enough never to overflow while reading.
constexpr long kOutOfRange = 1L << 20;

constexpr std::string_view kWhiteSpace = " \t\r\n\v\f";

bool IsSpace(char c) {
    return kWhiteSpace.find(c) != std::string_view::npos;
}

// The digit's value in `base` (10 or 16), or -1.
int DigitValue(char c, int base) {
    int value = c >= '0' && c <= '9'   ? c - '0'
                : c >= 'a' && c <= 'f' ? c - 'a' + 10
                : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                       : -1;
    return value < base ? value : -1;
}

// A number at the front of `text` as scanf's %d or %x reads it (sign, and
// for base 16 an optional 0x); consumed from `text`. Nothing when no digit
// is there.
std::optional<long> TakeNumber(std::string_view& text, int base) {
    std::size_t at = 0;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at++] == '-';
    }
    if (base == 16 && at + 2 < text.size() && text[at] == '0' &&
        (text[at + 1] == 'x' || text[at + 1] == 'X') && DigitValue(text[at + 2], 16) >= 0) {
        at += 2;
    }
    const std::size_t first = at;
    long value = 0;
    for (int digit; at < text.size() && (digit = DigitValue(text[at], base)) >= 0; ++at) {
        value = value < kOutOfRange ? value * base + digit : kOutOfRange;
    }
    if (at == first) {
        return std::nullopt;
    }
    text.remove_prefix(at);
    return negative ? -value : value;
}

std::optional<std::pair<long, long>> PairIn(std::string_view token, int base) {
    std::optional<long> a = TakeNumber(token, base);
    if (!a || token.empty() || token.front() != ':') {
        return std::nullopt;
    }
    token.remove_prefix(1);
    std::optional<long> b = TakeNumber(token, base);
    if (!b) {
        return std::nullopt;
    }
    return std::make_pair(*a, *b);
}

// Enters the pairs of one line into `table`, up to the first token that is
// not a pair.
void ReadPairs(std::string_view line, unsigned char (&table)[256]) {
    for (;;) {
        while (!line.empty() && IsSpace(line.front())) {
            line.remove_prefix(1);
        }
        std::size_t end = 0;
        while (end < line.size() && !IsSpace(line[end])) {
            ++end;
        }
        std::string_view token = line.substr(0, end);
        line.remove_prefix(end);
        std::optional<std::pair<long, long>> pair = PairIn(token, 10);
        if (!pair) {
            pair = PairIn(token, 16);
        }
        if (!pair) {
            return;
        }
        auto [a, b] = *pair;
        if (a >= 0 && a <= 255 && b >= 0 && b <= 255) {
            table[a] = static_cast<unsigned char>(b);
        }
    }
}

DBCHANDLE Refuse(DBCHANDLE queue, const KSTCHAR_T* text, const KSTCHAR_T* name) {
    DBCRegisterMsgS(queue, "HY000", 1, DBC_ERROR, text, name);
    return nullptr;
}

}  // namespace

DBCHANDLE DBCLoadTranslationTableS(DBCHANDLE hMsgQueue, const KSTCHAR_T* FileName) {
    const DBCLEN length = DBCStrLenS(FileName, DBC_NTS);
    if (length == 0) {
        return nullptr;
    }
    return ks::GuardEntry(
        nullptr,
        [&]() -> DBCHANDLE {
            const std::string name(FileName, static_cast<std::size_t>(length));
            std::lock_guard guard(LoadLock());
            for (int i = 0; i < TableEntries; ++i) {
                if (ks::dbc::SameName(TableList[i].name, DBC_NTS, FileName, DBC_NTS)) {
                    return &TableList[i];
                }
            }
            if (TableEntries >= kMaxTranslationTables) {
                return Refuse(hMsgQueue, kTooMany, name.c_str());
            }
            TRANSTAB& table = TableList[TableEntries];
            if (name.size() >= sizeof table.name) {
                return Refuse(hMsgQueue, kCannotLoad, name.c_str());
            }
            // Configuration is always read from this machine.
            std::optional<std::string> text = ks::os::ReadFoldedText(name.c_str());
            if (!text && errno == ENOMEM) {
                ks::dbc::RegisterNoMemory(hMsgQueue);
                return nullptr;
            }
            if (!text) {
                return Refuse(hMsgQueue, kCannotLoad, name.c_str());
            }
            // The slot counts only once the table is complete.
            std::memset(&table, 0, sizeof table);
            name.copy(table.name, name.size());
            ks::dbc::ReadTranslationPairs(*text, table);
            ++TableEntries;
            return &table;
        },
        ks::dbc::ReportTo(hMsgQueue));
}

DBCHANDLE DBCLoadTranslationTableS(const KSTCHAR_T* FileName) {
    return DBCLoadTranslationTableS(nullptr, FileName);
}

namespace ks::dbc {

// A line's pairs end at its first NUL byte, as a C string would.
void ReadTranslationPairs(std::string_view text, TRANSTAB& table) {
    bool second_part = false;
    while (!text.empty()) {
        std::size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        line = line.substr(0, line.find('\0'));
        std::size_t first = line.find_first_not_of(kWhiteSpace);
        if (!second_part && first != std::string_view::npos && line[first] == '/') {
            second_part = true;
            continue;
        }
        ReadPairs(line, second_part ? table.from : table.to);
    }
    if (!second_part) {
        for (int a = 0; a < 256; ++a) {
            if (table.to[a] != 0) {
                table.from[table.to[a]] = static_cast<unsigned char>(a);
            }
        }
    }
}

int LoadedTranslationTables() {
    std::lock_guard guard(LoadLock());
    return TableEntries;
}

}  // namespace ks::dbc
