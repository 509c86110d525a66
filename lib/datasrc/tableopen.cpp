// Opening and closing tables: the open attributes, the table attributes,
// the record buffers with the columns' places, the text areas and the mode
// string handed to the file handler.
#include <algorithm>
#include <cstdlib>
#include <new>
#include <string>
#include <string_view>

#include "lib/datasrc/dsaccess.h"
#include "lib/datasrc/openattributes.h"
#include "lib/datasrc/tabledata.h"
#include "lib/dbc/strings/attr.h"
#include "lib/dbc/config/codetable.h"
#include "lib/dbc/strings/dbcstring.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/files/fh.h"

namespace {

// The open attributes; the pairs the file handler takes are collected.
void ReadModeAttributes(DBCHANDLE queue, TABLEDATA& t, const char* mode, DBCLEN length,
                        std::string& passed) {
    // Settings the mode string leaves out come back empty, so value_or keeps what the TABLEDATA
    // already holds.
    const DSOPENSETTINGS s = ks::datasrc::OpenSettingsOf(queue, mode, length);
    t.mode = s.mode.value_or(t.mode);
    // Bits are set first and cleared second, so a bit named in both masks ends up clear: flags
    // 0x01 with 0x06 set and 0x02 cleared give 0x05.
    t.settings.flags = static_cast<KSBYTE_T>((t.settings.flags | s.flags_set) & ~s.flags_cleared);
    t.settings.y2ksplit = s.y2ksplit.value_or(t.settings.y2ksplit);
    t.settings.base_century = s.base_century.value_or(t.settings.base_century);
    if (s.codetable.has_value()) {
        t.hcodetable = DBCLoadTranslationTableS(s.codetable->c_str());
    }
    t.autocommit = s.autocommit.value_or(t.autocommit);
    // The pairs are only gathered here; FileMode appends them once the table's keys and mode are
    // known.
    passed += s.passed;
}

// Works out the record lengths from the table's attribute string. It has to run before the buffers
// are allocated, because maxreclen is their size and the limit PlaceColumns checks against.
void ReadTableAttributes(DBCHANDLE queue, TABLEDATA& t) {
    const DSTABLE_S& table = *t.table;
    const bool is_sysindexes =
        table.name != nullptr && DBCStrCmpS(table.name, DBC_NTS, "SYSINDEXES", DBC_NTS) == 0;
    const DSTABLESETTINGS s = ks::datasrc::TableSettingsOf(queue, table.attributes);
    t.settings.null_character = s.null_character.value_or(t.settings.null_character);
    // The three extra bytes for SYSINDEXES are added only to a length given in the attributes, so
    // 100 becomes 103; a length already in t is left alone.
    if (s.maxreclen.has_value()) {
        t.maxreclen = *s.maxreclen + (is_sysindexes ? 3 : 0);
    }
    t.minreclen = s.minreclen.value_or(t.minreclen);
    t.variable = s.variable.value_or(t.variable);
    // The length is later cast to size_t for the buffers, where a negative value would turn into a
    // huge one.
    t.maxreclen = std::max<DBCLEN>(t.maxreclen, 0);
    // Fixed-length records have one length, so the minimum follows the maximum and the columns
    // need not be looked at.
    if (!t.variable) {
        t.minreclen = t.maxreclen;
        return;
    }
    DBCLEN end = -1;
    for (int i = 1; i <= table.columns; ++i) {
        const DSCOLUMN_S* column = DSColumnAt(&table, i);
        if (column == nullptr || column->offset == DS_RELATIVE_KEY_OFFSET) {
            continue;
        }
        if (column->offset + column->length > t.minreclen) {
            end = column->offset + column->length;
        }
    }
    if (end >= 0) {
        t.minreclen = end;
    }
    // A column may end beyond the record, so the minimum is capped: a column end of 120 with a
    // maxreclen of 100 gives 100.
    t.minreclen = std::min(t.minreclen, t.maxreclen);
}

// A field inside the buffer: offset and length not negative, the indicator
// byte (when there is one) inside as well.
void PlaceColumns(DBCHANDLE /*queue*/, TABLEDATA& t) {
    const DSTABLE_S& table = *t.table;
    // Columns are numbered from 1, so the table has one slot more than there are columns and slot
    // 0 stays null.
    t.columntable.resize(static_cast<std::size_t>(table.columns) + 1);
    for (int i = 1; i <= table.columns; ++i) {
        PDSCOLUMN_S column = DSColumnAt(&table, i);
        if (column == nullptr) {
            continue;
        }
        auto data = std::make_unique<COLUMNDATA>();
        data->column = column;
        // The offset is widened before the addition so that a large offset and length are not
        // summed in a narrower type.
        std::int64_t end = std::int64_t{column->offset} + column->length;
        // The indicator is the byte just before the data, so a column that has one cannot start at
        // offset 0. With maxreclen 10, offset 1 and length 9 still fit, because the end, 10, is
        // exclusive.
        bool inside = column->offset >= (column->indicator != 0 ? 1 : 0) && column->length >= 0 &&
                      end <= t.maxreclen;
        if (inside) {
            // These are raw pointers into t.record, so the buffer must have its final size before
            // this runs and must not be reallocated while the table is open.
            data->data = t.record.data() + column->offset;
            data->indicator = column->indicator != 0 ? data->data - 1 : nullptr;
            data->reader = FieldReaderOf(*column);
        }
        // A column that does not fit still gets its entry, but without a place or a reader;
        // BuildCharAreas recognises it by the null data pointer.
        t.columntable[i] = std::move(data);
    }
    // The row steps are taken from the whole TABLEDATA, so they come after every column has been
    // placed.
    t.rowsteps = RowStepsOf(t);
}

// A character column marked notranslation is kept out of the text areas, so its bytes are not part
// of any range built from it.
bool IsTextColumn(const DSCOLUMN_S& column) {
    return (column.sqltype == 1 || column.sqltype == 12 || column.sqltype == -1) &&
           column.notranslation == 0;
}

// Text ranges merged into disjoint areas.
void BuildCharAreas(TABLEDATA& t) {
    for (int i = 1; i < static_cast<int>(t.columntable.size()); ++i) {
        COLUMNDATA* data = t.Column(i);
        if (data == nullptr || data->data == nullptr || !IsTextColumn(*data->column)) {
            continue;
        }
        DBCLEN start = data->column->offset;
        DBCLEN end = start + data->column->length;
        std::vector<CHARAREA>& areas = t.chararealist;
        // Adjacent ranges count as touching, not just overlapping ones: an area at 0 of length 10
        // and a column at 10 of length 5 become one area of length 15. Only the first such area is
        // widened.
        auto touching = std::find_if(areas.begin(), areas.end(), [&](const CHARAREA& a) {
            return a.offset + a.length >= start && end >= a.offset;
        });
        if (touching == areas.end()) {
            // New areas go to the end in column order, so the list is not necessarily sorted by
            // offset.
            areas.push_back({start, end - start});
            continue;
        }
        DBCLEN widened_start = std::min(touching->offset, start);
        DBCLEN widened_end = std::max(touching->offset + touching->length, end);
        touching->offset = widened_start;
        touching->length = widened_end - widened_start;
        // Later areas give up the bytes of the column's range.
        for (auto a = touching + 1; a != areas.end();) {
            DBCLEN a_end = a->offset + a->length;
            if (a->offset > start && a_end <= end) {
                a = areas.erase(a);
                continue;
            }
            if (a->offset <= start && a_end > start) {
                a->length = start - a->offset;
            } else if (end > a->offset && end < a_end) {
                // An area that begins inside the column keeps only its tail. With areas 0 to 5 and
                // 10 to 20, a column from 5 to 12 widens the first to 0 to 12 and moves the second
                // to 12 to 20.
                a->length = a_end - end;
                a->offset = end;
            }
            if (a->length <= 0) {
                a = areas.erase(a);
            } else {
                ++a;
            }
        }
    }
}

// Builds the mode string from the statement's mode and whether the table has keys. An update of a
// keyed table gives "Mode=IO;Access=Dynamic;Lock=Manual", followed by the passed pairs exactly as
// collected, with no separator added here.
std::string FileMode(const TABLEDATA& t, const std::string& passed) {
    bool keyed = t.table->keys != 0;
    std::string mode = "Mode=";
    // Selecting opens for input with or without keys. Extend is used just for inserts into a table
    // without keys; a keyed insert needs IO like updates and deletes.
    mode += t.mode == DS_MODE_SELECT             ? "Input"
            : !keyed && t.mode == DS_MODE_INSERT ? "Extend"
                                                 : "IO";
    mode += keyed ? ";Access=Dynamic" : ";Access=Sequential";
    if (t.mode == DS_MODE_DELETE || t.mode == DS_MODE_UPDATE) {
        mode += ";Lock=Manual";
    }
    return mode + passed;
}

}  // namespace

DBCRETURN InvalidTableHandle(DBCHANDLE hMsgQueue) {
    DBCRegisterMsgS(hMsgQueue, "HY000", 1, DBC_ERROR, "Invalid table handle");
    return DBCGetMsgCodeS(hMsgQueue);
}

// Opens a table in a fixed order: attributes, buffers, column places, text areas, mode string,
// file. The helpers return nothing and report through the message queue, whose code decides
// whether the open goes on.
DBCHANDLE DSOpenTableS(DBCHANDLE hMsgQueue, PDSTABLE_S Table, const KSTCHAR_T* Mode, DBCLEN cMode) {
    if (Table == nullptr) {
        InvalidTableHandle(hMsgQueue);
        return nullptr;
    }
    auto t = std::unique_ptr<TABLEDATA>(new (std::nothrow) TABLEDATA);
    if (t == nullptr) {
        DBCRegisterMsgS(hMsgQueue, "HY001", 1, DBC_ERROR, "Memory allocation error");
        return nullptr;
    }
    // The definition is referenced, not copied, and the column entries point into it too, so it
    // must outlive the open table.
    t->table = Table;
    std::string passed;
    ReadModeAttributes(hMsgQueue, *t, Mode, cMode, passed);
    ReadTableAttributes(hMsgQueue, *t);
    // The other three buffers take their size from record, so all four have the same length.
    t->record.assign(static_cast<std::size_t>(t->maxreclen), 0);
    t->saverec.assign(t->record.size(), 0);
    t->prevrec.assign(t->record.size(), 0);
    t->sought.assign(t->record.size(), 0);
    PlaceColumns(hMsgQueue, *t);
    InitializeSysindexes(hMsgQueue, *t);
    BuildCharAreas(*t);
    t->filemode = FileMode(*t, passed);
    // An error already in the queue, even one from before this call, keeps the file from being
    // opened.
    if (DBCGetMsgCodeS(hMsgQueue) >= 0) {
        t->handle = FHOpenFileS(
            hMsgQueue, Table->filetype, Table->filename != nullptr ? Table->filename : "",
            t->filemode.c_str(), Table->attributes != nullptr ? Table->attributes : "");
    }
    t->state = 0;
    // This second check covers both the earlier steps and the open itself. A file handle that came
    // back along with an error is closed here, since the caller gets no table to close it with.
    if (DBCGetMsgCodeS(hMsgQueue) < 0) {
        if (t->handle != nullptr) {
            FHCloseFileS(hMsgQueue, t->handle);
        }
        return nullptr;
    }
    // Ownership passes to the caller as a plain handle, which DSCloseTableS takes back.
    return t.release();
}

DBCRETURN DSCloseTableS(DBCHANDLE hMsgQueue, DBCHANDLE hTable) {
    if (hTable == nullptr) {
        return InvalidTableHandle(hMsgQueue);
    }
    // Taking the handle into a unique_ptr deletes the TABLEDATA on return, after the file is
    // closed; the handle must not be used again.
    std::unique_ptr<TABLEDATA> t(static_cast<PTABLEDATA>(hTable));
    if (t->handle != nullptr) {
        FHCloseFileS(hMsgQueue, t->handle);
    }
    return DBCGetMsgCodeS(hMsgQueue);
}
