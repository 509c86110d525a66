// Sending a table definition: its "Table" item, one "Column" item per
// column, the "Index", "Component" and "ComponentColumns" items of its keys
// and "End".
#include <string>
#include <string_view>

#include "lib/datasrc/tables/dscodes.h"
#include "lib/datasrc/tables/dstable_wire.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/dbc/messages/truncation.h"
#include "lib/wire/dbccomm.h"

namespace {

// Writes a definition to a connection: a presence number, then pairs of tag and text, then "End".
// The Send...Data functions each build ItemText objects and pass them to SendItem, which limits
// the length and writes the tag before the text. Columns follow the table, and each key is
// followed at once by its components, because the receiver checks an item against those before it.
// No step stops on a send error; DSSendTableS returns the queue's code at the end.
constexpr std::size_t kSentItemTextMax = 2047;

// An item text: keyword=value pairs joined with ";". A name holding a
// separator is wrapped in braces, as attribute strings do.
class ItemText {
  public:
    // The separator goes before every pair but the first, giving "Key=1;Component=2". The value
    // goes in as it is; callers wrap it when it may hold a separator.
    void Add(std::string_view keyword, std::string_view value) {
        if (!text_.empty()) {
            text_ += ';';
        }
        text_.append(keyword);
        text_ += '=';
        text_.append(value);
    }
    // A null or empty name is left out altogether, and the receiver turns the missing keyword into
    // null. The name "a;b" is written as {a;b}.
    void AddIfAny(std::string_view keyword, const KSTCHAR_T* name) {
        if (name != nullptr && *name != '\0') {
            Add(keyword, Quoted(name, ";"));
        }
    }
    void Add(std::string_view keyword, long long value) { Add(keyword, std::to_string(value)); }
    // The caller names the separators that matter at its level: ";" for a plain value, and ",;"
    // for a name inside a comma list that is itself a value.
    static std::string Quoted(std::string_view value, std::string_view separators) {
        if (value.find_first_of(separators) == std::string_view::npos) {
            return std::string(value);
        }
        return "{" + std::string(value) + "}";
    }
    std::string& text() { return text_; }

  private:
    std::string text_;
};

void SendItem(DBCHANDLE queue, DBCHANDLE connection, DBCHANDLE table, const char* tag,
              ItemText& item) {
    std::string& text = item.text();
    // The cut shortens the caller's text in place. It can drop whole pairs at the end, which the
    // receiver then reads as missing.
    if (text.size() > kSentItemTextMax) {
        text.resize(kSentItemTextMax);
        ks::dbc::RegisterTruncation(queue);
    }
    DBCSendStringS(queue, connection, table, tag, DBC_NTS);
    DBCSendStringS(queue, connection, table, text.c_str(), DBC_NTS);
}

void SendTableData(DBCHANDLE queue, DBCHANDLE connection, DBCHANDLE codes, const DSTABLE_S* table) {
    ItemText item;
    item.AddIfAny("Schema", table->schema);
    item.AddIfAny("Name", table->name);
    item.AddIfAny("FileName", table->filename);
    item.Add("FileType", DSStringFromFileTypeS(table->filetype));
    // Braced in every case, since the attribute text is itself a list of pairs and its ";" would
    // end the value early.
    if (table->attributes != nullptr && *table->attributes != '\0') {
        item.Add("Attributes", "{" + std::string(table->attributes) + "}");
    }
    // These counts are what the receiver holds the later items to, so they must agree with the
    // "Column" and "Index" items that follow.
    item.Add("Columns", table->columns);
    item.Add("Keys", table->keys);
    item.Add("Rows", table->rows);
    SendItem(queue, connection, codes, "Table", item);
}

void SendColumnData(DBCHANDLE queue, DBCHANDLE connection, DBCHANDLE codes,
                    const DSCOLUMN_S* column) {
    ItemText item;
    item.AddIfAny("Name", column->name);
    item.Add("Sequence", column->sequence);
    item.Add("Offset", column->offset);
    item.Add("SqlType", column->sqltype);
    item.Add("Length", column->length);
    item.Add("Precision", column->precision);
    item.Add("Scale", column->scale);
    item.Add("Nullable", column->nullable);
    item.Add("NativeType", column->nativetype);
    item.Add("SubType", column->subtype);
    item.Add("IndexSort", column->indexsort);
    item.Add("NoTranslation", column->notranslation);
    item.Add("NullDefault", column->nulldefault);
    // Sent only when set; the receiver reads a missing keyword as 0, so both sides agree.
    if (column->emptyfornull != 0) {
        item.Add("EmptyForNull", column->emptyfornull);
    }
    SendItem(queue, connection, codes, "Column", item);
}

void SendComponentData(DBCHANDLE queue, DBCHANDLE connection, DBCHANDLE codes, int key_number,
                       int number, const DSCOMPONENT* component) {
    ItemText item;
    // Key number and position tie this item, and the "ComponentColumns" item below, to the "Index"
    // item; the receiver files them under that pair.
    item.Add("Key", key_number);
    item.Add("Component", number);
    item.Add("Offset", component->offset);
    item.Add("Length", component->length);
    item.Add("Cardinality", component->cardinality);
    item.Add("Columns", component->columns);
    SendItem(queue, connection, codes, "Component", item);
    // A component without columns gets no list, and the receiver counts a missing list as zero
    // names.
    if (component->columns <= 0) {
        return;
    }
    std::string names;
    for (int j = 1; j <= component->columns; ++j) {
        const DSCOLUMN_S* column = DSComponentColumnAt(component, j);
        if (j > 1) {
            names += ',';
        }
        // A missing column or name still adds an empty entry, so the list keeps as many names as
        // "Columns" announced. Columns A and "B,C" give A,{B,C}, which is wrapped once more below.
        names += ItemText::Quoted(column != nullptr && column->name != nullptr ? column->name : "",
                                  ",;");
    }
    ItemText columns;
    columns.Add("Key", key_number);
    columns.Add("Component", number);
    columns.Add("Columns", "{" + names + "}");
    SendItem(queue, connection, codes, "ComponentColumns", columns);
}

void SendIndexData(DBCHANDLE queue, DBCHANDLE connection, DBCHANDLE codes, int number,
                   const DSKEY_S* key) {
    ItemText item;
    item.Add("Key", number);
    item.AddIfAny("Name", key->name);
    item.Add("NonUnique", key->nonunique);
    item.Add("Components", key->components);
    // The "Index" item has to go first: the receiver ignores components of a key it does not know
    // yet.
    SendItem(queue, connection, codes, "Index", item);
    for (int c = 1; c <= key->components; ++c) {
        if (const DSCOMPONENT* component = DSComponentAt(key, c)) {
            SendComponentData(queue, connection, codes, number, c, component);
        }
    }
}

}  // namespace

DBCRETURN DSSendTableS(DBCHANDLE hMsgQueue, DBCHANDLE hConnect, DBCHANDLE hCodeTable,
                       const DSTABLE_S* Table) {
    // Sent even for a null table, so that the receiver learns from the 0 that no items follow.
    DBCSendLongS(hMsgQueue, hConnect, hCodeTable, Table != nullptr ? 1 : 0);
    if (Table == nullptr) {
        return DBCGetMsgCodeS(hMsgQueue);
    }
    SendTableData(hMsgQueue, hConnect, hCodeTable, Table);
    for (int i = 1; i <= Table->columns; ++i) {
        // A position without a column is skipped, though the count already sent includes it; the
        // receiver then reports the definition as incomplete.
        if (const DSCOLUMN_S* column = DSColumnAt(Table, i)) {
            SendColumnData(hMsgQueue, hConnect, hCodeTable, column);
        }
    }
    for (int k = 1; k <= Table->keys; ++k) {
        if (const DSKEY_S* key = DSKeyAt(Table, k)) {
            SendIndexData(hMsgQueue, hConnect, hCodeTable, k, key);
        }
    }
    DBCSendStringS(hMsgQueue, hConnect, hCodeTable, "End", DBC_NTS);
    return DBCGetMsgCodeS(hMsgQueue);
}
