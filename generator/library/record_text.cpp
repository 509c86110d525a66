// Text into the fixed character fields of the repository's records; a cut is reported.
#include "generator/library/record_text.h"

#include <string>

#include "lib/dbc/messages/msgqueue.h"

namespace ks::library {

void PutText(DBCHANDLE queue, KSCHAR_T* field, std::size_t size, std::string_view text,
             const char* what) {
    if (size == 0) {
        return;
    }
    const std::size_t kept = text.size() < size ? text.size() : size - 1;
    text.copy(field, kept);
    field[kept] = '\0';
    if (kept < text.size()) {
        const std::string reason = std::string(what) + " \"" + std::string(text) + "\" cut to " +
                                   std::to_string(size - 1) + " characters";
        DBCRegisterMsgS(queue, "01004", 0, DBC_SUCCESS_WITH_INFO, reason.c_str());
    }
}

}  // namespace ks::library
