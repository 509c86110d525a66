// The system tables of a catalog, loaded from its layout file or a built-in layout script.
#include "lib/datasrc/layout.h"

#include <cerrno>

#include "lib/base/containers/list.h"
#include "lib/base/platform/syserror.h"
#include "lib/datasrc/layoutscripts.h"
#include "lib/datasrc/tables/dsnames.h"
#include "lib/datasrc/tables/dstreetable.h"
#include "lib/dbc/strings/dbcstring.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/remote/filestream.h"
#include "lib/sqlparser/sqlparse.h"
#include "lib/wire/dbcjoin.h"

namespace ks::datasrc {
namespace {

constexpr std::size_t kMaxLayoutFileInMessage = 511;

// Gives `table` the file of its name in the qualifier's directory.
void NameFile(DBCHANDLE queue, PDSTABLE_S table, const LayoutSource& source) {
    char file[260] = "";
    if (DSFileNameFromTableS(queue, source.qualifier, DBC_NTS, nullptr, 0, table->name, DBC_NTS,
                             table->filetype, file, sizeof file) < 0) {
        return;
    }
    // Joined as every other table file of the catalog is, so that the name
    // kept in the catalog and the name it is made with compare alike.
    char path[1024] = "";
    CONFJoinPathS(queue, source.qualifier, DBC_NTS, file, DBC_NTS, path, sizeof path);
    table->filename = DBCStrAllocS(queue, table->heap, path, DBC_NTS);
}

}  // namespace

KSHANDLE GetSqlStream(DBCHANDLE hMsgQueue, KSHEAP Heap, const LayoutSource& Source,
                      std::string& script) {
    if (Source.layout_file != nullptr && *Source.layout_file != '\0') {
        errno = 0;
        // Read as bytes: a CR of a CR LF line end is white space to the
        // parser, and a text-mode stream of the Windows C library loses its
        // place in a file whose lines end in LF alone.
        KSHANDLE stream = ks_stfile_s(Heap, Source.layout_file, "rb");
        if (stream == nullptr) {
            const int error = errno;
            std::string text = "Unable to open the layout file '" +
                               std::string(Source.layout_file) + "' for the system tables: ";
            if (text.size() > kMaxLayoutFileInMessage) {
                text.resize(kMaxLayoutFileInMessage);
            }
            DBCRegisterMsgS(hMsgQueue, "HY000", 1, DBC_ERROR, text.c_str(),
                            ks::os::SystemErrorText(error).c_str());
        }
        return stream;
    }
    script = BuiltInLayoutScript(Source.layout_version, Source.file_type);
    if (script.empty()) {
        DBCRegisterMsgS(hMsgQueue, "HY000", 1, DBC_ERROR,
                        "Missing layout information for system tables.");
        return nullptr;
    }
    return ks_ststring_s(Heap, script.data(), script.size());
}

SystemTables::~SystemTables() {
    Clear();
}

void SystemTables::Clear() {
    for (PDSTABLE_S table : tables_) {
        DSFreeTableS(nullptr, table);
    }
    tables_.clear();
}

bool SystemTables::Load(DBCHANDLE hMsgQueue, const LayoutSource& source) {
    Clear();
    KSHEAP heap = ks_hpcreate(16380);
    if (heap == nullptr) {
        DBCRegisterMsgS(hMsgQueue, "HY001", 1, DBC_ERROR, "Memory allocation error");
        return false;
    }
    std::string script;
    KSHANDLE stream = GetSqlStream(hMsgQueue, heap, source, script);
    KSLIST trees = stream != nullptr ? SQLParseS(hMsgQueue, heap, stream, nullptr) : nullptr;
    if (trees != nullptr && DBCGetMsgCodeS(hMsgQueue) != DBC_ERROR) {
        const int count = ks_lscount(trees);
        for (int i = 0; i < count; ++i) {
            const auto* tree = static_cast<const SQL_PARSE_TREE_S*>(
                ks_lssetpos(trees, i == 0 ? KS_LS_FIRST : KS_LS_NEXT, nullptr));
            PDSTABLE_S table = DSGetTableFromParseTreeS(hMsgQueue, nullptr, source.file_type,
                                                        source.is_protected, tree);
            if (table == nullptr) {
                continue;
            }
            tables_.push_back(table);
            if (table->filename == nullptr) {
                NameFile(hMsgQueue, table, source);
            }
        }
    }
    if (stream != nullptr) {
        ks_stclose_s(stream);
    }
    ks_hpdestroy(heap);
    if (stream == nullptr || DBCGetMsgCodeS(hMsgQueue) == DBC_ERROR) {
        Clear();
        return false;
    }
    return true;
}

PDSTABLE_S SystemTables::Find(std::string_view name) const {
    for (PDSTABLE_S table : tables_) {
        if (table->name != nullptr && name == table->name) {
            return table;
        }
    }
    return nullptr;
}

}  // namespace ks::datasrc
