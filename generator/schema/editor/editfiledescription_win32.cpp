// The editor's entry: the change tables, the four-page sheet, and the
// edits applied when it is closed with OK.
#include "generator/schema/editor/editfiledescription.h"

#include <array>
#include <string>

#include "generator/library/record_text.h"
#include "generator/schema/editor/editorresource.h"
#include "generator/schema/editor/edits/applyedits.h"
#include "generator/schema/editor/pagehelpers.h"
#include "generator/schema/editor/sheet.h"
#include "generator/schema/lookup.h"
#include "lib/base/platform/entryguard.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/dbc/messages/ownqueue.h"

namespace ks::editor {

namespace sheet {

// A 16 x 16 image list holding one icon of the program's resources.
class IconList {
  public:
    // ImageList_AddIcon copies the picture, so the loaded icon can be destroyed at once. If the
    // list or the icon cannot be made, get() returns null or an empty list and the editor still
    // opens.
    IconList(HINSTANCE instance, const char* icon)
        : list_(ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 1, 0)) {
        HICON loaded = static_cast<HICON>(LoadImageA(instance, icon, IMAGE_ICON, 16, 16, 0));
        if (list_ != nullptr && loaded != nullptr) {
            ImageList_AddIcon(list_, loaded);
        }
        if (loaded != nullptr) {
            DestroyIcon(loaded);
        }
    }
    ~IconList() {
        if (list_ != nullptr) {
            ImageList_Destroy(list_);
        }
    }
    // The destructor frees the handle, so a copy would free the same list twice.
    IconList(const IconList&) = delete;
    IconList& operator=(const IconList&) = delete;
    HIMAGELIST get() const { return list_; }

  private:
    HIMAGELIST list_;
};

// Reads the record the sheet edits; one the repository does not hold is
// an error, and no sheet is shown for it.
bool ReadFileRecord(SheetState& state) {
    // state.file carries the descriptor and record in as the key and holds the stored row
    // afterwards.
    if (!ks::schema::Found(state.queue, [&](DBCHANDLE own) {
            return TLMDBSelectFile(own, state.repository, &state.file);
        })) {
        const std::string reason = std::string("The repository holds no record ") +
                                   state.file.RECORD + " of the file description " +
                                   state.file.FILE_DESCRIPTOR;
        DBCRegisterMsgS(state.queue, "HY000", 0, DBC_ERROR, reason.c_str());
        return false;
    }
    // Keeps the row as it was before the pages change state.file; ApplyEdits is given both.
    state.as_read = state.file;
    return true;
}

void RunSheet(SheetState& state) {
    // The four pages get the same state pointer, which is how an edit on one page is seen by the
    // others and by Edit. The state and this array must last until the sheet returns.
    std::array<PROPSHEETPAGEA, 4> pages = {
        Page(state.instance, "DEFGEN_DLG_FILE", FilePageProc, &state),
        Page(state.instance, "DEFGEN_DLG_FIELDS", FieldsPageProc, &state),
        Page(state.instance, "DEFGEN_DLG_REDEFINITIONS", RedefinitionsPageProc, &state),
        Page(state.instance, "DEFGEN_DLG_KEYS", KeysPageProc, &state),
    };
    RunPropertySheet(state.instance, pages, false);
}

int Edit(HINSTANCE instance, PDBSCONNECTION_S repository, const char* file_descriptor,
         const char* record) {
    // Without a descriptor there is no record to look for, so this ends quietly with 0 and no
    // message window.
    if (file_descriptor == nullptr || file_descriptor[0] == '\0') {
        return 0;
    }
    ks::dbc::OwnQueue queue;
    SheetState state;
    state.instance = instance;
    state.repository = repository;
    state.queue = queue;
    ks::library::PutText(queue, state.file.FILE_DESCRIPTOR, file_descriptor, "file descriptor");
    ks::library::PutText(queue, state.file.RECORD, record != nullptr ? record : "", "record");
    // The state takes bare handles from these two objects, so they are declared here, where they
    // live until after the sheet has closed.
    const IconList redefinition_icons(instance, "DEFGEN_ICON_REDEFINITION");
    const IconList key_icons(instance, "DEFGEN_ICON_KEY");
    state.redefinition_icons = redefinition_icons.get();
    state.key_icons = key_icons.get();
    if (!ReadFileRecord(state)) {
        ShowQueue(instance, queue);
        return 0;
    }
    {
        // The block ends the life of the change tables before ShowQueue, so anything their cleanup
        // puts in the queue is shown too. state.changes points into this block and must not be
        // used after it.
        ChangeTables changes(queue);
        if (changes.ok()) {
            state.changes = &changes;
            RunSheet(state);
            // state.ok is set by SheetNotification alone. A cancelled sheet leaves it false, so
            // its edits never reach ApplyEdits.
            if (state.ok) {
                ApplyEdits(queue, repository, changes, state.as_read, state.file);
            }
        }
    }
    ShowQueue(instance, queue);
    return state.ok ? 1 : 0;
}

}  // namespace sheet

// Handles the one notification the pages have in common and returns true when it has answered it.
// With false the caller still has to deal with the message itself.
bool SheetNotification(HWND page, SheetState& state, LPARAM lparam) {
    // Notification structures sent with WM_NOTIFY begin with an NMHDR, so the code can be read
    // before the kind of notification is known.
    if (reinterpret_cast<const NMHDR*>(lparam)->code != PSN_APPLY) {
        return false;
    }
    state.ok = true;
    Answer(page, PSNRET_NOERROR);
    return true;
}

}  // namespace ks::editor

int EditFileDescription(TLMGENINSTANCE instance, PDBSCONNECTION_S repository,
                        const KSCHAR_T* file_descriptor, const KSCHAR_T* record) {
    return ks::GuardEntry(
        0, [&] { return ks::editor::sheet::Edit(instance, repository, file_descriptor, record); });
}
