// The prompt control of a local connect: the keyword "KSDBPrompt" of the
// connection string, which never reaches the driver.
#pragma once

#include <string_view>

#include "lib/dbc/messages/types.h"

namespace ks::client {

// Longest connection string handed to the driver, NUL included.
constexpr int kConnectionMax = 1024;

struct PromptChoice {
    bool prompt;                      // false only for the value "No" (exact case)
    char connection[kConnectionMax];  // the string without the keyword
};

// Reads and removes "KSDBPrompt" (attribute-string rules; value up to 99
// characters, result up to 1023). Failures go to the queue.
PromptChoice ReadPromptChoice(DBCHANDLE hMsgQueue, std::string_view connection);

}  // namespace ks::client
