// The toolkit's combo box: an edit field (kind 0), an edit field with a
// "..." button (kind 1), or a read-only field with an arrow button and a
// drop-down list of strings (kind 2); the kind is the low two bits of its
// style. It answers the usual combo-box messages through its field and list.
#pragma once

#include <windows.h>

#define KSC_COMBOBOX_CLASS "KSCComboBox"
#define KSC_DROPDOWN_CLASS "KSCDropDown"

namespace ks::gui {

// The greatest height of the drop-down list (wParam); none until it is set.
constexpr UINT kComboSetDropHeight = 0x8190;
constexpr int kComboButtonWidth = 20;
constexpr int kComboArrowBitmap = 2400;

bool InitComboBox(HINSTANCE instance);
void TerminateComboBox(HINSTANCE instance);

}  // namespace ks::gui
