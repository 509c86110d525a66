// A file description as a row of the File Descriptions page's list: found, filled, shown as it comes.
#include "generator/schema/wizard/filelist/filerow_win32.h"

#include <commctrl.h>

#include <cstring>
#include <string>

#include "generator/library/resource.h"
#include "generator/schema/wizard/pagekit/pagekit_win32.h"
#include "generator/schema/wizard/pagekit/wizardstate_win32.h"
#include "generator/schema/wizard/resource.h"
#include "lib/dbc/strings/dbcstring.h"
#include "lib/gui/dialogkit/listviewrows.h"

namespace ks::defwiz {

namespace {

// The image index of the file-description icon in the list's image list.
int file_image = 0;

// The usages "NONE" and "DEFAULT" are shown as resource texts; for any other usage the schema name
// of the file description itself is shown.
std::string SchemaText(const TLMDB_FILE_S& file) {
    if (std::strcmp(file.SCHEMA_USAGE, "NONE") == 0) {
        return LoadText(DEFGEN_IDS_NO_SCHEMA);
    }
    if (std::strcmp(file.SCHEMA_USAGE, "DEFAULT") == 0) {
        return LoadText(DEFGEN_IDS_DEFAULT_SCHEMA);
    }
    return file.SCHEMA_NAME;
}

}  // namespace

// Belongs before the first row is added, since it sets the image index that the rows use.
void AttachFileIcon(HWND list) {
    HIMAGELIST images = ImageList_Create(16, 16, ILC_COLOR4 | ILC_MASK, 1, 1);
    file_image = ImageList_AddIcon(images, State().file_icon);
    ListView_SetImageList(list, images, LVSIL_SMALL);
}

int FindFileRow(HWND list, const char* descriptor, const char* record) {
    LVFINDINFOA find{};
    find.flags = LVFI_STRING;
    find.psz = descriptor;
    // The search begins after the given item, so -1 covers the list from its first row and each
    // hit becomes the next starting point. With the same descriptor in rows 2 and 5 and the wanted
    // record in row 5, row 2 is found and rejected, then the search goes on behind it and returns
    // 5.
    for (int item = -1; (item = static_cast<int>(SendMessageA(
                             list, LVM_FINDITEMA, item, reinterpret_cast<LPARAM>(&find)))) >= 0;) {
        const std::string name = gui::ListViewItemText(list, item, 1);
        if (DBCStrCmpS(name.c_str(), DBC_NTS, record, DBC_NTS) == 0) {
            return item;
        }
    }
    return -1;
}

void SetFileRowColumns(HWND list, int item, const TLMDB_FILE_S& file) {
    LVITEMA icon{};
    // Only the image is marked as valid, so the descriptor text in column 0 stays as it was when
    // the row was appended.
    icon.mask = LVIF_IMAGE;
    icon.iItem = item;
    icon.iImage = file_image;
    SendMessageA(list, LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&icon));
    gui::SetListViewItemText(list, item, 1, file.RECORD);
    gui::SetListViewItemText(list, item, 2, SchemaText(file));
    gui::SetListViewItemText(list, item, 3, file.TABLE_NAME);
    gui::SetListViewItemText(list, item, 4, file.SOURCE_FILE);
    gui::SetListViewItemText(
        list, item, 5,
        LoadText(std::strcmp(file.PREFIX_TABLE_NAME, "YES") == 0 ? DEFGEN_IDS_YES : DEFGEN_IDS_NO));
}

int DefGenShowFileRow(TLMDB_FILE_S* File, void* User) {
    const auto* target = static_cast<const FileRowTarget*>(User);
    if (target->progress != nullptr) {
        SetDlgItemTextA(target->progress, TLMGEN_IDC_PROGRESS_TEXT, File->FILE_DESCRIPTOR);
        SendDlgItemMessageA(target->progress, TLMGEN_IDC_PROGRESS_BAR, PBM_STEPIT, 0, 0);
    }
    // Looking first keeps one row per descriptor and record: a file description that comes again,
    // as in a repeated import, refreshes its row instead of adding a second.
    int item = FindFileRow(target->list, File->FILE_DESCRIPTOR, File->RECORD);
    if (item < 0) {
        item = gui::AppendListViewRow(target->list, File->FILE_DESCRIPTOR, 0, file_image);
    }
    SetFileRowColumns(target->list, item, *File);
    SelectOnly(target->list, item);
    return 1;
}

}  // namespace ks::defwiz
