// The help pop-ups: one record for the help viewer's text pop-up, filled
// from a string resource of gencore32, a topic of the help file or a text.
#include <atomic>

#include "generator/library/help.h"
#include "lib/base/platform/entryguard.h"

namespace ks::library {

namespace {

// Each exported entry starts from one default record, adds its own source of text and sends the
// record through a single viewer call. The viewer is the installed one or, failing that, the
// system's. It is held in an atomic so that it can be swapped while other threads ask for pop-ups.
std::atomic<HelpViewer> installed_viewer{nullptr};

// The record with the viewer's defaults: colours and margins -1, no font.
HelpPopup DefaultPopup(const TLMGENPOINT* position) {
    // Zeroing matters because each entry fills only its own source; a null position leaves the
    // point at 0, 0.
    HelpPopup popup{};
    popup.cbStruct = sizeof popup;
    popup.clrForeground = static_cast<decltype(popup.clrForeground)>(-1);
    popup.clrBackground = static_cast<decltype(popup.clrBackground)>(-1);
    popup.rcMargins = {-1, -1, -1, -1};
    if (position != nullptr) {
        popup.pt.x = position->x;
        popup.pt.y = position->y;
    }
    return popup;
}

TLMGENWINDOW ShowPopup(TLMGENWINDOW window, const char* file, const HelpPopup& popup) {
    // Loaded once, so the null check and the call use the same viewer even if another is installed
    // meanwhile.
    HelpViewer viewer = installed_viewer.load();
    if (viewer == nullptr) {
        viewer = SystemHelpViewer();
    }
    if (viewer == nullptr) {
        return nullptr;
    }
    // The viewer gets the address of a record on the entry's stack, valid only until the call
    // returns.
    return viewer(window, file, kDisplayTextPopup, reinterpret_cast<std::uintptr_t>(&popup));
}

}  // namespace

HelpViewer InstallHelpViewer(HelpViewer viewer) { return installed_viewer.exchange(viewer); }

}  // namespace ks::library

extern "C" {

TLMGENWINDOW TLMGENHelpToolTip(TLMGENWINDOW Window, const TLMGENPOINT* Position,
                               std::uint32_t StringId) {
    return ks::GuardEntry(TLMGENWINDOW{}, [&] {
        auto popup = ks::library::DefaultPopup(Position);
        popup.hinst = ks::library::LibraryInstance();
        popup.idString = StringId;
        return ks::library::ShowPopup(Window, nullptr, popup);
    });
}

TLMGENWINDOW TLMGENHelpToolTipTopic(TLMGENWINDOW Window, const TLMGENPOINT* Position,
                                    std::uint32_t TopicId) {
    return ks::GuardEntry(TLMGENWINDOW{}, [&] {
        auto popup = ks::library::DefaultPopup(Position);
        popup.idString = TopicId;
        // The module handle stays null here: the number is looked up in the help file, not among
        // string resources.
        return ks::library::ShowPopup(Window, TLMGENGetHelpFileName(), popup);
    });
}

TLMGENWINDOW TLMGENHelpToolTipText(TLMGENWINDOW Window, const TLMGENPOINT* Position,
                                   const KSCHAR_T* Text) {
    return ks::GuardEntry(TLMGENWINDOW{}, [&] {
        auto popup = ks::library::DefaultPopup(Position);
        // The pointer is passed on without a copy, so the text must stay valid throughout the
        // call.
        popup.pszText = Text;
        return ks::library::ShowPopup(Window, nullptr, popup);
    });
}

}  // extern "C"
