// SQLSetCursorName and SQLGetCursorName. A cursor name is unique on its
// connection: "WHERE CURRENT OF" takes the first statement of that name, so
// a second statement of the same name could change another one's row.
#include <algorithm>
#include <cctype>
#include <mutex>
#include <string_view>

#include "brisant/driver/descriptor/outstring.h"
#include "brisant/driver/statement/statement.h"
#include "lib/dbc/messages/msgqueue.h"

namespace ks::driver {

namespace {

bool SameName(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::toupper(static_cast<unsigned char>(x)) ==
               std::toupper(static_cast<unsigned char>(y));
    });
}

}  // namespace

void SetCursorName(DRVSTMTDATA& statement, const SQLCHAR* name, SQLSMALLINT length) {
    std::string_view text;
    if (name != nullptr) {
        const auto* chars = reinterpret_cast<const char*>(name);
        text = length < 0 ? std::string_view(chars)
                          : std::string_view(chars, static_cast<std::size_t>(length));
    }
    while (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
    std::lock_guard lock(statement.connection->statements_mutex);
    if (!text.empty()) {
        for (const DRVSTMTDATA* other : statement.connection->statements) {
            if (other != &statement && SameName(other->cursor_name, text)) {
                DBCRegisterMsgS(statement.queue.get(), "3C000", 0, DBC_ERROR,
                                "Duplicate cursor name");
                return;
            }
        }
    }
    statement.cursor_name = text;
}

void GetCursorName(DRVSTMTDATA& statement, SQLCHAR* buffer, SQLSMALLINT buffer_length,
                   SQLSMALLINT* length) {
    CopyOutString(statement.queue.get(), statement.cursor_name, buffer, buffer_length, length);
}

}  // namespace ks::driver
