// Creating the shell's catalog through the data-access client.
#include "tools/sqlshell/catalogcreate.h"

#include <random>

#include "lib/brisant/client.h"

namespace ks::sqlshell {
namespace {

// A password nobody is told: 128 random bits as hexadecimal digits.
std::string RandomPassword() {
    std::random_device source;
    std::string password;
    constexpr char kDigits[] = "0123456789abcdef";
    for (int i = 0; i < 32; ++i) {
        password += kDigits[source() & 0xf];
    }
    return password;
}

}  // namespace

bool CreateCatalog(DBCHANDLE queue, const std::string& attributes, bool protect,
                   const std::string& user, const std::string& password,
                   std::vector<Message>& messages) {
    std::string text = attributes;
    if (protect) {
        if (user.empty()) {
            messages.push_back({"HY000", "A protected catalog needs a user (--user)", true});
            return false;
        }
        // Braces carry the password whole; one that closes them would not be.
        if (password.find('}') != std::string::npos) {
            messages.push_back({"HY000", "A password may not hold \"}\"", true});
            return false;
        }
        const std::string given = password.empty() ? RandomPassword() : password;
        text += ";Protected=Yes;UID=" + user + ";PWD={" + given + "}";
    }
    const DBCRETURN code = BNCreateCatalogS(queue, "", DBC_NTS, "", DBC_NTS, text.c_str(), DBC_NTS);
    text.assign(text.size(), '\0');
    return code >= 0;
}

}  // namespace ks::sqlshell
