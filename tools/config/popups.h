// The texts of the control pop-ups (the help the user asks for on one
// control of a page).
#pragma once

#include <optional>
#include <string_view>

namespace ks::config {

enum class PopupSet { kOdbc, kHandlerOther, kEsqlOther, kLanguage };

// The pop-up text of control `control` on a page of `set`: empty for a
// control whose pop-up is empty, nothing for one that has none.
std::optional<std::string_view> PopupText(PopupSet set, int control);

}  // namespace ks::config
