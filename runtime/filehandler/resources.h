// String resources of the file handler, by number.
#pragma once

#include <string_view>

namespace ks::fh {

inline constexpr int kStringOdbcErrorCaption = 2000;
inline constexpr int kStringOdbcDiagnostic = 2001;
inline constexpr int kStringErrorCaption = 2002;

// The text of resource `number`; empty for an unknown number.
std::string_view ResourceString(int number);

// The module instance handle remembered at process attach (null before).
void RememberModule(void* instance);
void* ModuleInstance();

}  // namespace ks::fh
