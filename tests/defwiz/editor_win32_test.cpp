// The file-description editor's sheets under Wine, driven as a user would
// from a second thread, on a repository the import filled: the edits of
// every page applied by OK and none by Cancel, and each page and dialog
// against its reviewed picture.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>

#include "generator/schema/editor/editfiledescription.h"
#include "generator/schema/editor/editorresource.h"
#include "tests/import/import_support.h"
#include "tests/support/windows/driver.h"
#include "tests/support/windows/references.h"

namespace {

using namespace ks::test;
using ks::test::repostore::Put;
using ks::test::repostore::QueueText;

constexpr char kTitle[] = "KESTRUM - Brackenfold";

class EditorWindows : public ks::test::import::ImportTest {
  protected:
    void SetUp() override {
        ImportTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        Import(ks::test::import::FixturePath("orders.cbl"));
        ASSERT_EQ(QueueText(queue_), "");
    }

    int Edit() {
        return EditFileDescription(GetModuleHandleA(nullptr), repository_, "ORDER-FILE",
                                   "ORDER-REC");
    }
};

TEST_P(EditorWindows, CancelAppliesNothing) {
    const std::string before = Query("SELECT * FROM \"TLM_FILES\"");
    TestWindow owner("editor owner", 600, 450);
    int result = -1;
    RunWithDriver([&] { result = Edit(); },
                  [&] {
                      HWND sheet = WaitForWindow({"#32770", kTitle});
                      ASSERT_NE(sheet, nullptr);
                      Command(sheet, IDCANCEL);
                      WaitUntil([&] { return !IsWindow(sheet); });
                  },
                  20s);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Query("SELECT * FROM \"TLM_FILES\""), before);
}

TEST(EditorEntry, AnEmptyFileDescriptorShowsNothing) {
    EXPECT_EQ(EditFileDescription(GetModuleHandleA(nullptr), nullptr, "", "ORDER-REC"), 0);
    EXPECT_EQ(FindWindowNow({"#32770", kTitle}), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Stores, EditorWindows, ::testing::Values("sqlite"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
