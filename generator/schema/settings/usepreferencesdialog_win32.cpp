// The Use-Preferences dialog: before an import, which values of earlier
// preferences it takes over, one checked row per kind of value.
#include <commctrl.h>

#include <array>

#include "generator/schema/settings/dialogparts.h"
#include "generator/schema/settings/resource.h"
#include "generator/schema/settings/settingsdialogs.h"
#include "generator/schema/settings/values/usepreferences.h"
#include "lib/gui/dialogkit/listviewrows.h"

namespace ks::schema::settings {

namespace {

// The row texts, in the order of kUsePreferenceAttributes.
constexpr std::array<UINT, kUsePreferenceAttributes.size()> kUsePreferenceTexts = {
    DEFGEN_IDS_TABLE_NAME, DEFGEN_IDS_COLUMN_NAME, DEFGEN_IDS_SQL_TYPE, DEFGEN_IDS_GENERATE_FLAG};

// Width of one mark in the bitmap strip. The image list cuts the strip by it, so images 0 and 1
// need a bitmap at least 24 pixels wide.
constexpr int kCheckMarkSize = 12;

// A working copy of the flags for one run of the dialog: loaded by ShowUsePreferences, flipped by
// clicks and written by StoreFlags on OK, while Cancel just lets it go. RunSettingsDialog builds
// it as State{&context}, so the context pointer must stay first.
struct UsePreferencesDialog {
    const SettingsContext* context;
    UsePreferences flags{};
};

// Only the image is named in the mask, so the row keeps its text and its item data.
void ShowFlag(HWND list, int row, bool set) {
    LVITEMA item{};
    item.mask = LVIF_IMAGE;
    item.iItem = row;
    item.iImage = set ? 1 : 0;
    SendMessageA(list, LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&item));
}

void ShowUsePreferences(HWND dialog, UsePreferencesDialog& state) {
    const SettingsContext& context = *state.context;
    // Loaded before the rows are added, because each row takes its first image from its flag.
    state.flags = LoadUsePreferences(context.queue, context.repository);
    HWND list = GetDlgItem(dialog, DEFGEN_IDC_USE_PREFERENCES);
    HIMAGELIST marks = ImageList_LoadImageA(context.instance, "DEFGEN_BITMAP_CHECK_MARK",
                                            kCheckMarkSize, 0, CLR_NONE, IMAGE_BITMAP, 0);
    ListView_SetImageList(list, marks, LVSIL_SMALL);
    gui::InsertListViewColumn(list, 0, "", 200);
    for (std::size_t i = 0; i < kUsePreferenceTexts.size(); ++i) {
        // The item data is the index into flags, which FlipSelectedFlag reads back; the last
        // argument is the image, 1 for set and 0 for not set.
        gui::AppendListViewRow(list, LoadText(context.instance, kUsePreferenceTexts[i]),
                               static_cast<LPARAM>(i), state.flags[i] ? 1 : 0);
    }
    ShowQueue(dialog, context.queue);
}

void FlipSelectedFlag(HWND dialog, UsePreferencesDialog& state) {
    HWND list = GetDlgItem(dialog, DEFGEN_IDC_USE_PREFERENCES);
    const int row = SelectedRow(list);
    LVITEMA item{};
    item.mask = LVIF_PARAM;
    item.iItem = row;
    // The row is tested first, so the list is not asked for item -1. The item data is then checked
    // against the flags before it serves as an index.
    if (row < 0 || !ListView_GetItem(list, &item) || item.lParam < 0 ||
        item.lParam >= static_cast<LPARAM>(state.flags.size())) {
        return;
    }
    // A reference, so the flip lands in the state: for item data 2, flags[2] goes from true to
    // false and the row changes to image 0.
    bool& flag = state.flags[static_cast<std::size_t>(item.lParam)];
    flag = !flag;
    ShowFlag(list, row, flag);
}

// The click only triggers the flip; which flag changes depends on the selected row, and without
// one nothing happens.
bool FlagClicked(HWND dialog, UsePreferencesDialog& state, const NMHDR& header, LPARAM) {
    if (header.idFrom != DEFGEN_IDC_USE_PREFERENCES || header.code != NM_CLICK) {
        return false;
    }
    FlipSelectedFlag(dialog, state);
    return true;
}

void StoreFlags(HWND dialog, UsePreferencesDialog& state) {
    SaveUsePreferences(state.context->queue, state.context->repository, state.flags);
    ShowQueue(dialog, state.context->queue);
}

// ModalDialogProc takes this by reference as a template argument, so it needs static storage.
constexpr ModalSteps<UsePreferencesDialog> kUsePreferencesSteps = {ShowUsePreferences, FlagClicked,
                                                                   StoreFlags};

}  // namespace

}  // namespace ks::schema::settings

int DefGenUsePreferencesDialog(HINSTANCE instance, HWND owner, MSGQUEUE* queue,
                               PDBSCONNECTION_S repository) {
    return ks::schema::settings::RunSettingsDialog<ks::schema::settings::UsePreferencesDialog,
                                                   ks::schema::settings::kUsePreferencesSteps>(
        instance, owner, queue, repository, "DEFGEN_DLG_USE_PREFERENCES", ICC_LISTVIEW_CLASSES);
}
