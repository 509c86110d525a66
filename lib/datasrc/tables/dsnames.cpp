// The data file's name of a table and the table of a file name, made here or asked of a server.
#include "lib/datasrc/tables/dsnames.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "lib/datasrc/tables/dsnames_server.h"
#include "lib/dbc/strings/dbcstring.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/conffile/confsections.h"

namespace {

// Turns a table name into the name of its data file and back. Both public functions first wrap
// their text arguments in views and ask the configuration whether the path is local. A path that
// is not local goes to the server of that path, and the helpers here answer only when the server
// yields no result. Local file names come from the fixed system table list or from schema and
// table joined, at most 511 characters. Each result leaves through one copy step, which also
// returns the queue's code.
constexpr std::size_t kMaxFileName = 511;

struct SystemTableFile {
    std::string_view table;
    const char* file;
};
// The base names are shortened to at most eight characters and not always by cutting, so they have
// to be listed: SYSFILTERS is kept in SYSFILTR.dat.
constexpr SystemTableFile kSystemTableFiles[] = {
    {"SYSTABLES", "SYSTABLE.dat"},     {"SYSCOLUMNS", "SYSCOLUM.dat"},
    {"SYSINDEXES", "SYSINDEX.dat"},    {"SYSTYPES", "SYSTYPE.dat"},
    {"SYSFILTERS", "SYSFILTR.dat"},    {"SYSUSERS", "SYSUSERS.dat"},
    {"SYSPRIVILEGES", "SYSPRIVS.dat"},
};

// Null text and a negative length other than DBC_NTS both give an empty view, so callers test for
// emptiness alone. The view borrows the caller's memory and need not end in a NUL, which is why
// lengths are passed along with its data.
std::string_view View(const KSTCHAR_T* text, DBCLEN length) {
    if (text == nullptr) {
        return {};
    }
    return length == DBC_NTS ? std::string_view(text) : std::string_view(text, std::max(0, length));
}

bool IsPathCharacter(char c) {
    return c == '/' || c == '\\' || c == ':';
}

// Blanks and path separators become "_", and a name of dots alone (the
// directory itself or its parent) has them replaced too.
std::string LocalFileName(std::string_view schema, std::string_view table) {
    std::string name(schema);
    if (!schema.empty()) {
        name += '_';
    }
    name += table;
    // Starts false for an empty name, and any character but a dot clears it. A schema adds "_", so
    // only a table without a schema can end up here as dots: ".." becomes "__", while "a.b" keeps
    // its dot.
    bool only_dots = !name.empty();
    for (char& c : name) {
        only_dots = only_dots && c == '.';
        if (c == ' ' || IsPathCharacter(c) || c == '\0') {
            c = '_';
        }
    }
    if (only_dots) {
        std::fill(name.begin(), name.end(), '_');
    }
    if (name.size() > kMaxFileName) {
        name.resize(kMaxFileName);
    }
    return name;
}

// Returns the code of the whole queue, not of this copy alone, so a record that was there before
// also shows in the result.
DBCRETURN CopyOut(DBCHANDLE queue, const std::string& text, KSTCHAR_T* out, DBCLEN max) {
    DBCStrCpyS(queue, out, max, text.data(), static_cast<DBCLEN>(text.size()));
    return DBCGetMsgCodeS(queue);
}

// Takes the blank and the codes 9 to 13, tab to carriage return, without asking the locale.
bool IsWhitespace(unsigned char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

}  // namespace

DBCRETURN DSFileNameFromTableS(DBCHANDLE hMsgQueue, const KSTCHAR_T* Qualifier, DBCLEN cQualifier,
                               const KSTCHAR_T* Schema, DBCLEN cSchema, const KSTCHAR_T* TableName,
                               DBCLEN cTableName, int FileType, KSTCHAR_T* FileName,
                               DBCLEN cFileNameMax) {
    std::string_view table = View(TableName, cTableName);
    std::string_view schema = View(Schema, cSchema);
    // Without a table there is nothing to name: the result is empty and no server is asked, even
    // when the qualifier lies on one.
    if (table.empty()) {
        return CopyOut(hMsgQueue, "", FileName, cFileNameMax);
    }
    std::string_view qualifier = View(Qualifier, cQualifier);
    if (!qualifier.empty() &&
        CONFIsLocalFileS(qualifier.data(), static_cast<DBCLEN>(qualifier.size())) == 0) {
        // A data-source server names the files of its own directories; a
        // section that lost its "Connect" meanwhile names them unasked.
        if (std::optional<DBCRETURN> code = ks::datasrc::RemoteFileNameFromTable(
                hMsgQueue, qualifier, schema, table, FileType, FileName, cFileNameMax)) {
            return *code;
        }
        return CopyOut(hMsgQueue, LocalFileName(schema, table), FileName, cFileNameMax);
    }
    // The list is consulted only for these file types, by exact and case-sensitive match, and the
    // schema is ignored. SYSTABLES in schema S gives SYSTABLE.dat with type 1, but S_SYSTABLES
    // with type 12.
    if (FileType >= 1 && FileType <= 11) {
        for (const SystemTableFile& system : kSystemTableFiles) {
            if (table == system.table) {
                return CopyOut(hMsgQueue, system.file, FileName, cFileNameMax);
            }
        }
    }
    return CopyOut(hMsgQueue, LocalFileName(schema, table), FileName, cFileNameMax);
}

DBCRETURN DSTableFromFileNameS(DBCHANDLE hMsgQueue, const KSTCHAR_T* FileName, DBCLEN cFileName,
                               int FileType, KSTCHAR_T* TableName, DBCLEN cTableNameMax) {
    std::string_view path = View(FileName, cFileName);
    if (!path.empty() && CONFIsLocalFileS(path.data(), static_cast<DBCLEN>(path.size())) == 0) {
        if (std::optional<DBCRETURN> code = ks::datasrc::RemoteTableFromFileName(
                hMsgQueue, path, FileType, TableName, cTableNameMax)) {
            return *code;
        }
        // Unlike the opposite direction, nothing is formed here when the server was not asked: the
        // table name comes back empty.
        return CopyOut(hMsgQueue, "", TableName, cTableNameMax);
    }
    std::size_t cut = path.find_last_of("\\/");
    // A colon counts as the end of the directory only when the path has no slash of either kind,
    // as in "C:orders.dat".
    if (cut == std::string_view::npos) {
        cut = path.find_last_of(':');
    }
    std::string_view base = cut == std::string_view::npos ? path : path.substr(cut + 1);
    // Cuts at the first dot, not the last. "C:\data\my orders.v2.dat" is reduced to "my orders"
    // and leaves the loop below as "MY_ORDERS".
    base = base.substr(0, base.find('.'));
    std::string table(base);
    for (char& c : table) {
        unsigned char code = static_cast<unsigned char>(c);
        // Only ASCII letters are raised; bytes above 127 pass through unchanged whatever the
        // locale.
        if (code >= 'a' && code <= 'z') {
            c = static_cast<char>(code - 'a' + 'A');
        } else if (IsWhitespace(code)) {
            c = '_';
        }
    }
    return CopyOut(hMsgQueue, table, TableName, cTableNameMax);
}
