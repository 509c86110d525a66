// The prompt control "KSDBPrompt" of a local connect, read and removed from the connection string.
#include "generator/client/dbsprompt.h"

#include "lib/dbc/strings/attr.h"

namespace ks::client {
namespace {

constexpr char kKeyword[] = "KSDBPrompt";
constexpr DBCLEN kValueMax = 100;  // 99 characters and the NUL

}  // namespace

PromptChoice ReadPromptChoice(DBCHANDLE hMsgQueue, std::string_view connection) {
    DBCLEN length = static_cast<DBCLEN>(connection.size());
    char value[kValueMax] = {};
    DBCGetAttributeValueS(hMsgQueue, connection.data(), length, kKeyword, DBC_NTS, value,
                          kValueMax);
    PromptChoice choice{std::string_view(value) != "No", {}};
    DBCRemoveAttributeS(hMsgQueue, connection.data(), length, choice.connection, kConnectionMax,
                        kKeyword, DBC_NTS);
    return choice;
}

}  // namespace ks::client
