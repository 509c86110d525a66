// The connection string the driver manager completed on the page, kept in
// this process's memory only: the page shows it without its passwords, and
// a connect with the text shown uses the whole string again.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ks::library {

// Keeps `completed`; gives the text to show (without its passwords).
std::string RememberCompletion(std::string completed);

// The whole completed string when `shown` is the text RememberCompletion
// gave last; nullopt otherwise.
std::optional<std::string> RememberedCompletion(std::string_view shown);

}  // namespace ks::library
