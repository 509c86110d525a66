// The help of the generator library: the help file's path from the
// machine's documentation directory or given by the caller, and the record
// each pop-up hands the help viewer.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "generator/library/help.h"
#include "lib/base/registry/registry_memory.h"
#include "lib/wire/pathrules.h"

namespace {

using ks::library::HelpPopup;
using ks::reg::Value;

// What the help viewer was asked, copied while the record lives.
struct ViewerCall {
    TLMGENWINDOW window = nullptr;
    // Optional, so that a null file pointer stays distinct from an empty name.
    std::optional<std::string> file;
    unsigned command = 0;
    HelpPopup popup{};
    std::optional<std::string> text;
};
// Global because the viewer is a plain function with no context argument. The fixture empties it
// after each test.
std::vector<ViewerCall> viewer_calls;

// Stands for the pop-up the viewer would make.
int popup_window = 0;

// Records one call and answers with the address of popup_window, so a test can see that the
// viewer's result is handed back to the caller.
TLMGENWINDOW RecordingViewer(TLMGENWINDOW window, const char* file, unsigned command,
                             std::uintptr_t data) {
    ViewerCall call;
    call.window = window;
    if (file != nullptr) {
        call.file = file;
    }
    call.command = command;
    // This copies the record's pointers, not what they point to. The text is therefore copied on
    // its own below, and tests compare that copy.
    call.popup = *reinterpret_cast<const HelpPopup*>(data);
    if (call.popup.pszText != nullptr) {
        call.text = call.popup.pszText;
    }
    viewer_calls.push_back(std::move(call));
    return reinterpret_cast<TLMGENWINDOW>(&popup_window);
}

// Gives each test an in-memory registry and no remembered help path. The path and the viewer
// outlive a test, so both are reset at the end.
class GencoreHelp : public ::testing::Test {
  protected:
    GencoreHelp() { ks::library::ForgetHelpFileName(); }
    ~GencoreHelp() override {
        ks::library::ForgetHelpFileName();
        ks::library::InstallHelpViewer(nullptr);
        viewer_calls.clear();
    }

    // The value carries its own name; only the hive and key are fixed here. A failed ASSERT leaves
    // this helper, not the test that called it.
    void SetDocumentation(const Value& value) {
        ASSERT_TRUE(
            registry_->SetValue(ks::reg::Hive::kLocalMachine, ks::library::kProductKey, value).ok());
    }

    // Must be declared before installed_, which is initialized from it.
    std::shared_ptr<ks::reg::MemoryStore> registry_ = std::make_shared<ks::reg::MemoryStore>();
    ks::reg::ScopedStore installed_{registry_};
};

std::string Joined(const std::string& directory) {
    return directory + ks::wire::JoinSeparator() + ks::library::kHelpFileName;
}

TEST_F(GencoreHelp, HelpFileInTheDocumentationDirectory) {
    const std::string dir = "docs";
    // 500 characters: with one separator and the 10 of dedu32.chm the path is exactly 511. One
    // more character makes 512, and the bare file name is expected instead of a cut path.
    const std::string long_dir(511 - 1 - 10, 'd');
    struct Case {
        const char* what;
        std::optional<Value> value;
        std::string expected;
    };
    // The rows also show that the value name is found in any case, that a separator already at the
    // end is not doubled, and that an empty directory counts as none.
    const std::vector<Case> cases = {
        {"no value", std::nullopt, "dedu32.chm"},
        {"a text", Value::String("Documentation", dir), Joined(dir)},
        {"an expandable text", Value::String("documentation", dir, ks::reg::kRegExpandSz),
         Joined(dir)},
        {"ending in a separator", Value::String("Documentation", dir + ks::wire::JoinSeparator()),
         Joined(dir)},
        {"binary bytes up to their NUL",
         Value::Binary("Documentation", {'d', 'o', 'c', 's', 0, 'x', 'y'}), Joined(dir)},
        {"an empty text", Value::String("Documentation", ""), "dedu32.chm"},
        {"a path of 511 characters", Value::String("Documentation", long_dir), Joined(long_dir)},
        {"a path that would be cut", Value::String("Documentation", long_dir + "d"),
         "dedu32.chm"},
        {"a directory longer than the path", Value::String("Documentation", std::string(600, 'd')),
         "dedu32.chm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The path is kept after its first read, so without this every row would see the first
        // row's answer. The value is deleted as well, so that a row without one finds nothing left
        // from before.
        ks::library::ForgetHelpFileName();
        registry_->DeleteValue(ks::reg::Hive::kLocalMachine, ks::library::kProductKey,
                               "Documentation");
        if (c.value) {
            SetDocumentation(*c.value);
        }
        EXPECT_EQ(std::string(TLMGENGetHelpFileName()), c.expected);
    }
}

TEST_F(GencoreHelp, PathIsReadOnceAndKeptInOneBuffer) {
    SetDocumentation(Value::String("Documentation", "first"));
    const KSCHAR_T* buffer = TLMGENGetHelpFileName();
    EXPECT_EQ(std::string(buffer), Joined("first"));
    SetDocumentation(Value::String("Documentation", "second"));
    // Compares addresses, not text: the second call must return the same buffer, and the line
    // below checks that its contents did not follow the registry.
    EXPECT_EQ(TLMGENGetHelpFileName(), buffer);
    EXPECT_EQ(std::string(buffer), Joined("first"));
}

TEST_F(GencoreHelp, SetHelpFileNameTakesOneTo511Characters) {
    // This value is the witness for refusals: when a name is refused, the next read gives the
    // registry's path, and when one is accepted, the given name wins over it.
    SetDocumentation(Value::String("Documentation", "registry"));
    struct Case {
        const char* what;
        std::optional<std::string> path;
        DBCLEN length;
        int result;
        std::string kept;
    };
    const std::string longest(511, 'p');
    // Trailing blanks go before the length is judged: 514 characters with 3 blanks keep 511, and
    // blanks alone count as empty. A name of 512 is refused, not shortened. With a count of 8,
    // help.chmXYZ gives help.chm.
    const std::vector<Case> cases = {
        {"511 characters", longest, DBC_NTS, 1, longest},
        {"512 characters", longest + "p", DBC_NTS, 0, ""},
        {"511 and trailing blanks", longest + "   ", DBC_NTS, 1, longest},
        {"a counted length", std::string("help.chmXYZ"), 8, 1, "help.chm"},
        {"empty", std::string(), DBC_NTS, 0, ""},
        {"blanks only", std::string("    "), DBC_NTS, 0, ""},
        {"no text", std::nullopt, DBC_NTS, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ks::library::ForgetHelpFileName();
        EXPECT_EQ(TLMGENSetHelpFileName(c.path ? c.path->c_str() : nullptr, c.length), c.result);
        // A refused name changes nothing: the registry's path comes next.
        EXPECT_EQ(std::string(TLMGENGetHelpFileName()), c.result == 1 ? c.kept : Joined("registry"));
    }
}

TEST_F(GencoreHelp, EveryPopupHandsTheViewerItsRecord) {
    ks::library::InstallHelpViewer(RecordingViewer);
    ASSERT_EQ(TLMGENSetHelpFileName("C:\\help\\dedu32.chm", DBC_NTS), 1);
    int owner = 0;
    // Window handles are only passed through and compared here, so the address of a local serves
    // as one.
    const auto window = reinterpret_cast<TLMGENWINDOW>(&owner);
    const TLMGENPOINT at{-120, 4500};
    const auto popup = reinterpret_cast<TLMGENWINDOW>(&popup_window);
    EXPECT_EQ(TLMGENHelpToolTip(window, &at, 1023), popup);
    EXPECT_EQ(TLMGENHelpToolTipTopic(window, &at, 70001), popup);
    EXPECT_EQ(TLMGENHelpToolTipText(window, &at, "Pick the tables to import."), popup);
    // Stops the test on a wrong count, since the loop below indexes three calls.
    ASSERT_EQ(viewer_calls.size(), 3u);
    struct Expected {
        std::optional<std::string> file;
        TLMGENINSTANCE instance;
        unsigned id;
        std::optional<std::string> text;
    };
    // In the order of the calls above: a string comes from the library's instance without a file,
    // a topic from the help file without an instance, and a text brings itself with id 0. The
    // topic number 70001 exceeds 16 bits and must arrive whole.
    const Expected expected[] = {
        {std::nullopt, ks::library::LibraryInstance(), 1023, std::nullopt},
        {"C:\\help\\dedu32.chm", nullptr, 70001, std::nullopt},
        {std::nullopt, nullptr, 0, "Pick the tables to import."},
    };
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const ViewerCall& call = viewer_calls[i];
        EXPECT_EQ(call.window, window);
        // The three kinds of pop-up share one command; only the file and the record tell them
        // apart.
        EXPECT_EQ(call.command, 14u);
        EXPECT_EQ(call.file, expected[i].file);
        EXPECT_EQ(call.popup.cbStruct, static_cast<int>(sizeof(HelpPopup)));
        EXPECT_EQ(call.popup.hinst, expected[i].instance);
        EXPECT_EQ(call.popup.idString, expected[i].id);
        EXPECT_EQ(call.text, expected[i].text);
        EXPECT_EQ(call.popup.pt.x, -120);
        EXPECT_EQ(call.popup.pt.y, 4500);
        EXPECT_EQ(call.popup.clrForeground, 0xFFFFFFFFu);
        EXPECT_EQ(call.popup.clrBackground, 0xFFFFFFFFu);
        EXPECT_EQ(call.popup.rcMargins.left, -1);
        EXPECT_EQ(call.popup.rcMargins.top, -1);
        EXPECT_EQ(call.popup.rcMargins.right, -1);
        EXPECT_EQ(call.popup.rcMargins.bottom, -1);
        EXPECT_EQ(call.popup.pszFont, nullptr);
    }
#ifdef _WIN32
    // The resources are gencore32's own: the module holding its code.
    EXPECT_NE(ks::library::LibraryInstance(), nullptr);
#endif
}

// The instance the loader sets is the one resources come from; until it is
// set, and after it is cleared, the module holding the code serves.
TEST_F(GencoreHelp, StringPopupsComeFromTheSetInstance) {
    ks::library::InstallHelpViewer(RecordingViewer);
    // Holds only if no earlier test left an instance set.
    EXPECT_EQ(TLMGENGetInstance(), ks::library::CodeModule());
    int module = 0;
    const auto instance = reinterpret_cast<TLMGENINSTANCE>(&module);
    EXPECT_EQ(TLMGENSetInstance(instance), instance);
    EXPECT_EQ(TLMGENGetInstance(), instance);
    const TLMGENPOINT at{0, 0};
    TLMGENHelpToolTip(nullptr, &at, 1025);
    // The call returns the instance just given, here null. The fixture does not reset the
    // instance, so this also restores the state for later tests.
    EXPECT_EQ(TLMGENSetInstance(nullptr), nullptr);
    EXPECT_EQ(TLMGENGetInstance(), ks::library::CodeModule());
    ASSERT_EQ(viewer_calls.size(), 1u);
    // The record was copied during the pop-up call, before the instance was cleared, so it still
    // shows the set one.
    EXPECT_EQ(viewer_calls[0].popup.hinst, instance);
}

TEST_F(GencoreHelp, TopicOfTheRegistrysHelpFile) {
    ks::library::InstallHelpViewer(RecordingViewer);
    SetDocumentation(Value::String("Documentation", "manuals"));
    const TLMGENPOINT at{1, 2};
    // No name was set by the caller, so the topic call itself has to obtain the path from the
    // registry.
    TLMGENHelpToolTipTopic(nullptr, &at, 5);
    ASSERT_EQ(viewer_calls.size(), 1u);
    EXPECT_EQ(viewer_calls[0].file, Joined("manuals"));
    EXPECT_EQ(viewer_calls[0].popup.idString, 5u);
}

#ifdef _WIN32
// The system's help viewer is the HTML Help library of the system.
TEST_F(GencoreHelp, TheSystemsViewerLoads) {
    EXPECT_NE(ks::library::SystemHelpViewer(), nullptr);
    // GetModuleHandleA finds only modules already loaded and loads none, so this check depends on
    // the call above having run first.
    EXPECT_NE(GetModuleHandleA("hhctrl.ocx"), nullptr);
}
#else
// Installs no recorder, and the fixture removed that of any earlier test. With no system viewer
// either, each of the three calls answers null.
TEST_F(GencoreHelp, WithoutAViewerNoPopup) {
    const TLMGENPOINT at{1, 2};
    EXPECT_EQ(ks::library::SystemHelpViewer(), nullptr);
    EXPECT_EQ(TLMGENHelpToolTipText(nullptr, &at, "text"), nullptr);
    EXPECT_EQ(TLMGENHelpToolTipTopic(nullptr, &at, 1), nullptr);
    EXPECT_EQ(TLMGENHelpToolTip(nullptr, &at, 1), nullptr);
}
#endif

}  // namespace
