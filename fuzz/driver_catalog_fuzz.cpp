// Arbitrary arguments through the statement texts of the driver's catalog
// functions: every text is one SELECT the engine's parser reads without a
// message, and a table name arrives as one literal holding exactly its
// text. The input's first byte chooses the function and the settings; the
// rest, split at NULs (a name never holds one), gives the arguments.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "brisant/driver/catalog/sqltext/catalogtext.h"
#include "lib/base/memory/heap.h"
#include "lib/base/containers/list.h"
#include "lib/base/containers/stream.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/sqlparser/sqlparse.h"
#include "lib/sqlparser/treedump.h"

namespace {

namespace text = ks::driver::catalog;

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// The longest literal the engine's lexer takes.
constexpr std::size_t kLongestLiteral = 255;

// The dump of the one tree `sql` parses into.
std::string ParseOne(std::string sql) {
    DBCHANDLE queue = DBCCreateMsgQueueS(nullptr);
    KSHEAP heap = ks_hpcreate(16380);
    KSHANDLE stream = ks_ststring_s(heap, sql.data(), sql.size());
    KSLIST trees = SQLParseS(queue, heap, stream, "IgnoreCRLF=No");
    Require(trees != nullptr && ks_lscount(trees) == 1);
    Require(DBCGetMsgCodeS(queue) == DBC_SUCCESS);
    const auto* tree = static_cast<SQL_PARSE_TREE_S*>(ks_lssetpos(trees, KS_LS_FIRST, nullptr));
    Require(tree != nullptr && tree->type == SQL_TREE_SELECT);
    std::string dump = ks::sql::DumpParseTree(tree);
    ks_stclose_s(stream);
    ks_hpdestroy(heap);
    DBCDestroyMsgQueueS(queue);
    return dump;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const unsigned choice = data[0];
    std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::vector<text::Argument> arguments;
    while (arguments.size() < 4) {
        const std::size_t end = rest.find('\0');
        const std::string_view argument = rest.substr(0, end);
        if (argument.size() > kLongestLiteral) {
            return 0;
        }
        // An empty piece stands for a null argument every other time.
        arguments.push_back(argument.empty() && arguments.size() % 2 == 0
                                ? std::nullopt
                                : text::Argument(argument));
        if (end == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(end + 1);
    }
    arguments.resize(4);
    const text::CatalogContext context{
        .identifiers = (choice & 0x10) != 0,
        .layout = (choice & 0x20) != 0 ? text::Layout::kSchema : text::Layout::kQualifierOwner,
        .nullable = static_cast<text::NullableSetting>((choice >> 6) % 3),
        .current_catalog = arguments[3].value_or(std::string_view{}),
        .odbc3_types = (choice & 0x08) != 0};
    const text::Argument& a = arguments[0];
    const text::Argument& b = arguments[1];
    const text::Argument& c = arguments[2];
    const text::Argument& d = arguments[3];
    std::string sql;
    switch (choice & 0x07) {
        case 0:
            sql = text::TablesText(context, a, b, c, d);
            break;
        case 1:
            sql = text::ColumnsText(context, a, b, c, d);
            break;
        case 2:
            sql = text::SpecialColumnsText(context, static_cast<int>(choice >> 4), a, b, c);
            break;
        case 3:
            sql = text::ColumnPrivilegesText(context, a, b, c, d);
            break;
        case 4:
            sql = text::TablePrivilegesText(context, a, b, c);
            break;
        case 5:
            sql = text::StatisticsText(context, a, b, static_cast<int>(choice >> 7));
            break;
        case 6:
            sql = text::TypeInfoText(context, static_cast<std::int16_t>(size * 257));
            break;
        default: {
            // The table name is the one literal of the table-name condition.
            const std::string table(b.value_or("T"));
            const std::string dump = ParseOne(text::PrimaryKeysText(context, a, table));
            Require(dump.find("TABLE_NAME (char '" + table + "')") != std::string::npos);
            return 0;
        }
    }
    ParseOne(sql);
    return 0;
}
