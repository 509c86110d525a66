// Masking of secrets in texts that go to a log, and their removal from texts
// that are stored or shown: attribute and connection strings carry
// passwords as keyword=value pairs.
#pragma once

#include <string>
#include <string_view>

namespace ks::text {

// Text put in place of a secret value.
inline constexpr std::string_view kMaskedSecret = "*****";

// `text` with the value of every password keyword replaced by kMaskedSecret.
// A password keyword is a name of letters, digits and "_" directly before an
// "=" (blanks between them allowed) that ends, ignoring case, in "PWD",
// "PASSWD" or "PASSWORD". The value runs from the "=" to the next ";" that
// is not inside braces, or to the end of the text.
std::string MaskSecrets(std::string_view text);

// `text` without its password pairs: each keyword=value pair whose keyword
// MaskSecrets masks is left out together with the ";" that ends it, so that
// what remains may be stored or shown.
std::string WithoutSecrets(std::string_view text);

}  // namespace ks::text
