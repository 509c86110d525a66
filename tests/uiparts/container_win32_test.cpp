// The container model on real windows: the notifications each change sends
// to the attached views, recorded in order, and the container's answers.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "tests/uiparts/containerkit.h"
#include "tests/uiparts/uiparts.h"

namespace ks::test {
namespace {

// Four item windows, the first three in a container with two recording views, A (cookie 7) and
// B (cookie 9), attached in that order; the log starts empty.
struct Scene {
    // The members below are already built when this body runs. Attaching two views to three items
    // logs one 504 and three 501 for each, eight entries in all, so the log is cleared last to
    // leave a case just its own notifications.
    Scene() {
        for (int i = 0; i < 3; ++i) {
            container.Append(Item(i));
        }
        container.Attach(a.get(), 7);
        container.Attach(b.get(), 9);
        NotificationLog().clear();
    }
    // Numbers here start at 0 while container positions start at 1, so Item(1), named "two", sits
    // at position 2.
    PKSCCONTAINERITEM Item(int i) { return items[static_cast<std::size_t>(i)]->item(); }
    LPARAM ItemL(int i) { return reinterpret_cast<LPARAM>(Item(i)); }
    // The lambda fills the vector step by step because an initializer list would have to copy the
    // unique pointers. Being declared first, the items are destroyed last, after the views and the
    // container that refer to them.
    std::vector<std::unique_ptr<ItemWindow>> items = [] {
        std::vector<std::unique_ptr<ItemWindow>> made;
        for (const char* name : {"one", "two", "three", "four"}) {
            made.push_back(std::make_unique<ItemWindow>(Named(name)));
        }
        return made;
    }();
    TestContainer container;
    RecordingView a, b, c;
};

// The cases also fix what each call returns. Append gives the new count, even for a null item,
// which takes a place of its own. Sending kSelect or kFocus gives 0, while the functions that
// select or focus by item give the position found, or -1. Replacing past the count still answers 1
// but notifies nobody.
TEST(UipartsContainer, EachChangeNotifiesTheAttachedViewsInOrder) {
    const struct {
        const char* name;
        // For kSelect and kFocus the first parameter is the one view to tell, or 0 for all
        // attached views, and the second is the position.
        std::function<LRESULT(Scene&)> act;
        LRESULT result;
        // The expected log, built from the scene: view, code, index, item number (-1 none), cookie.
        std::vector<std::tuple<char, UINT, int, int, LPARAM>> expected;
    } cases[] = {
        {"attach to three items: 504, then 501 for each with the cookie",
         [](Scene& s) { return s.container.Attach(s.c.get(), 5); }, 1,
         {{'c', 504, 0, -1, 5}, {'c', 501, 1, 0, 5}, {'c', 501, 2, 1, 5}, {'c', 501, 3, 2, 5}}},
        {"attach again is refused", [](Scene& s) { return s.container.Attach(s.a.get(), 3); }, 0, {}},
        {"attach no view is refused", [](Scene& s) { return s.container.Attach(nullptr, 3); }, 0, {}},
        {"append: 501 to both in attachment order", [](Scene& s) { return s.container.Append(s.Item(3)); }, 4,
         {{'a', 501, 4, 3, 7}, {'b', 501, 4, 3, 9}}},
        {"append a null item", [](Scene& s) { return s.container.Append(nullptr); }, 4,
         {{'a', 501, 4, -1, 7}, {'b', 501, 4, -1, 9}}},
        {"replace: 506 with the old item to all, then 502 with the new",
         [](Scene& s) { return s.container.Send(kReplace, 2, s.ItemL(3)); }, 1,
         {{'a', 506, 2, 1, 7}, {'b', 506, 2, 1, 9}, {'a', 502, 2, 3, 7}, {'b', 502, 2, 3, 9}}},
        {"replace above the count changes nothing", [](Scene& s) { return s.container.Send(kReplace, 4, s.ItemL(3)); },
         1, {}},
        {"clear: 500", [](Scene& s) { return s.container.Send(kClear); }, 0, {{'a', 500, 0, -1, 7}, {'b', 500, 0, -1, 9}}},
        {"select for every view", [](Scene& s) { return s.container.Send(kSelect, 0, 3); }, 0,
         {{'a', 503, 3, 2, 7}, {'b', 503, 3, 2, 9}}},
        {"select for view B only", [](Scene& s) { return s.container.Send(kSelect, reinterpret_cast<WPARAM>(s.b.get()), 1); },
         0, {{'b', 503, 1, 0, 9}}},
        {"focus for every view", [](Scene& s) { return s.container.Send(kFocus, 0, 2); }, 0,
         {{'a', 507, 2, 1, 7}, {'b', 507, 2, 1, 9}}},
        {"select by item", [](Scene& s) { return static_cast<LRESULT>(KSC(KSCSelectItemS, 8)(s.container.get(), s.Item(1))); },
         2, {{'a', 503, 2, 1, 7}, {'b', 503, 2, 1, 9}}},
        {"focus by item", [](Scene& s) { return static_cast<LRESULT>(KSC(KSCFocusItemS, 8)(s.container.get(), s.Item(2))); },
         3, {{'a', 507, 3, 2, 7}, {'b', 507, 3, 2, 9}}},
        {"select an item not in the container sends nothing",
         [](Scene& s) { return static_cast<LRESULT>(KSC(KSCSelectItemS, 8)(s.container.get(), s.Item(3))); }, -1, {}},
        {"detach A: 505 with its cookie",
         [](Scene& s) { return s.container.Send(kDetach, reinterpret_cast<WPARAM>(s.a.get())); }, 0,
         {{'a', 505, 0, -1, 7}}},
        {"destroy: 505 to every view with its own cookie",
         [](Scene& s) { return static_cast<LRESULT>(DestroyWindow(s.container.get())); }, 1,
         {{'a', 505, 0, -1, 7}, {'b', 505, 0, -1, 9}}},
    };
    // A fresh scene for each case keeps a detach, clear or destroy from reaching the next one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        EXPECT_EQ(c.act(scene), c.result);
        std::vector<Received> expected;
        // Window handles and item addresses exist only once the scene is built, so the table uses
        // letters and numbers that are translated here. For example {'a', 503, 3, 2, 7} becomes
        // view A, code 503, position 3, the item "three" and cookie 7; item -1 becomes null.
        for (const auto& [view, code, index, item, cookie] : c.expected) {
            const HWND window = view == 'a' ? scene.a.get() : view == 'b' ? scene.b.get() : scene.c.get();
            expected.push_back({window, code, index, item < 0 ? nullptr : scene.Item(item), cookie});
        }
        // Comparing the whole log makes an extra, missing or reordered notification fail the case.
        EXPECT_EQ(NotificationLog(), expected);
    }
}

TEST(UipartsContainer, AnswersCountItemsAndIndexes) {
    Scene s;
    s.container.Append(s.Item(0));  // stored twice: the lower index is found
    // The container now holds one, two, three, one. Valid positions are 1 to 4, and both 0 and 5
    // yield a null item. Finding "one" gives 1, not 4.
    const MessageCase cases[] = {
        {"count", kCount, 0, 0, 4},
        {"item 2", kItemAt, 2, 0, s.ItemL(1)},
        {"item 5 is none", kItemAt, 5, 0, 0},
        {"item 0 is none", kItemAt, 0, 0, 0},
        {"find the first of an item stored twice", kFind, 0, s.ItemL(0), 1},
        {"find an item not stored", kFind, 0, s.ItemL(3), 0},
    };
    for (const MessageCase& c : cases) {
        EXPECT_EQ(s.container.Send(c.message, c.w, c.l), c.result) << c.name;
    }
    // The function reports a missing item as -1, where the kFind message above reports 0. A null
    // item and a null container give -1 as well.
    EXPECT_EQ(KSC(KSCGetItemIndexS, 8)(s.container.get(), s.Item(2)), 3);
    EXPECT_EQ(KSC(KSCGetItemIndexS, 8)(s.container.get(), s.Item(3)), -1);
    EXPECT_EQ(KSC(KSCGetItemIndexS, 8)(s.container.get(), nullptr), -1);
    EXPECT_EQ(KSC(KSCGetItemIndexS, 8)(nullptr, s.Item(0)), -1);
    // Made a container once: a second call keeps its items.
    EXPECT_EQ(KSC(KSCCreateContainerS, 4)(s.container.get()), 1);
    EXPECT_EQ(s.container.Send(kCount), 4);
    // A window that is no container answers with its own procedure.
    EXPECT_EQ(SendMessageA(s.a.get(), kCount, 0, 0), 0);
    // The recording view handles just its notification and leaves other messages to DefWindowProc,
    // which answers 0 to numbers it does not know.
    EXPECT_EQ(SendMessageA(s.a.get(), kAppend, 0, s.ItemL(0)), 0);
}

}  // namespace
}  // namespace ks::test
