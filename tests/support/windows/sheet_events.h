// What a property sheet's thread did with the buttons pressed on it, for a
// wizard test's failure to name: each PSM_PRESSBUTTON the thread took from
// its queue, and each page notification of a page change (PSN_WIZNEXT,
// PSN_WIZBACK, PSN_KILLACTIVE, PSN_SETACTIVE) with the page's answer. So a
// press that never arrived, one a page refused and one whose next page
// refused to show are told apart.
#pragma once

#include <windows.h>

#include <string>

namespace ks::test {

class SheetEvents {
  public:
    SheetEvents() = default;
    SheetEvents(const SheetEvents&) = delete;
    SheetEvents& operator=(const SheetEvents&) = delete;
    ~SheetEvents();

    // Starts recording on the thread of `sheet` (one sheet at a time).
    void Watch(HWND sheet);
    // The last events recorded, oldest first ("none" before any).
    std::string Text() const;

  private:
    HHOOK taken_ = nullptr;
    HHOOK answered_ = nullptr;
};

}  // namespace ks::test
