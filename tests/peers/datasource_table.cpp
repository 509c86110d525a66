/*
 * Writes table definitions and schema records into a reply. Each image starts with 1, or is just 0
 * for a null pointer. A table then follows as pairs of strings, a tag and its "Keyword=value"
 * text: the table, its columns, and each index with its components, closed by "End". The text is
 * gathered by a small builder that sets separators and braces, while a schema is sent as plain
 * fields.
 */
#include "tests/peers/datasource_table.h"

#include <string>
#include <string_view>

#include "lib/datasrc/tables/dscodes.h"

namespace ks::peers {
namespace {

// "Keyword=value" pairs joined by ";"; a value holding a separator is
// wrapped in braces.
class Item {
  public:
    // A null or empty value leaves the keyword out altogether, whereas Number writes a 0 like any
    // other value.
    Item& Text(std::string_view keyword, const KSTCHAR_T* value) {
        if (value != nullptr && *value != '\0') {
            Pair(keyword, Braced(value, ";"));
        }
        return *this;
    }
    Item& Number(std::string_view keyword, long long value) {
        return Pair(keyword, std::to_string(value));
    }
    // Takes the value as it is, so the caller must brace one that holds a separator. Two calls
    // give "Key=1;Component=2".
    Item& Pair(std::string_view keyword, std::string_view value) {
        if (!text_.empty()) {
            text_ += ';';
        }
        text_.append(keyword).append("=").append(value);
        return *this;
    }
    void To(Reply& reply, std::string_view tag) { reply.String(tag).String(text_); }
    // The separators depend on the place: ";" ends a pair, and inside a column list "," does too.
    // "A,B" is therefore wrapped in a list but not as a plain value.
    static std::string Braced(std::string_view value, std::string_view separators) {
        return value.find_first_of(separators) == std::string_view::npos
                   ? std::string(value)
                   : "{" + std::string(value) + "}";
    }

  private:
    std::string text_;
};

// Sends one or two items, both carrying the key and component numbers that tie them to their
// index. Columns A and B in component 2 of key 1 give "Key=1;Component=2;Columns={A,B}" as the
// second.
void AppendComponent(Reply& reply, int key, int number, const DSCOMPONENT& component) {
    Item()
        .Number("Key", key)
        .Number("Component", number)
        .Number("Offset", component.offset)
        .Number("Length", component.length)
        .Number("Cardinality", component.cardinality)
        .Number("Columns", component.columns)
        .To(reply, "Component");
    if (component.columns <= 0) {
        return;
    }
    std::string names;
    for (int c = 1; c <= component.columns; ++c) {
        // Columns are counted from 1. One that is missing or has no name leaves an empty place, as
        // in "A,,C", so the others keep their positions.
        const DSCOLUMN_S* column = DSComponentColumnAt(&component, c);
        names +=
            (c > 1 ? "," : "") +
            Item::Braced(column != nullptr && column->name != nullptr ? column->name : "", ",;");
    }
    Item()
        .Number("Key", key)
        .Number("Component", number)
        .Pair("Columns", "{" + names + "}")
        .To(reply, "ComponentColumns");
}

}  // namespace

void AppendTable(Reply& reply, const DSTABLE_S* table) {
    if (table == nullptr) {
        reply.Long(0);
        return;
    }
    reply.Long(1);
    Item item;
    item.Text("Schema", table->schema)
        .Text("Name", table->name)
        .Text("FileName", table->filename)
        .Pair("FileType", DSStringFromFileTypeS(table->filetype));
    if (table->attributes != nullptr && *table->attributes != '\0') {
        // Braced whether or not it holds a ";", unlike the values that go through Text.
        item.Pair("Attributes", "{" + std::string(table->attributes) + "}");
    }
    item.Number("Columns", table->columns)
        .Number("Keys", table->keys)
        .Number("Rows", table->rows)
        .To(reply, "Table");
    for (int i = 1; i <= table->columns; ++i) {
        const DSCOLUMN_S* column = DSColumnAt(table, i);
        if (column == nullptr) {
            // A column that cannot be had is passed over and sends no item.
            continue;
        }
        Item()
            .Text("Name", column->name)
            .Number("Sequence", column->sequence)
            .Number("Offset", column->offset)
            .Number("SqlType", column->sqltype)
            .Number("Length", column->length)
            .Number("Precision", column->precision)
            .Number("Scale", column->scale)
            .Number("Nullable", column->nullable)
            .Number("NativeType", column->nativetype)
            .Number("SubType", column->subtype)
            .Number("IndexSort", column->indexsort)
            .Number("NoTranslation", column->notranslation)
            .Number("NullDefault", column->nulldefault)
            .To(reply, "Column");
    }
    for (int k = 1; k <= table->keys; ++k) {
        const DSKEY_S* key = DSKeyAt(table, k);
        if (key == nullptr) {
            continue;
        }
        Item()
            .Number("Key", k)
            .Text("Name", key->name)
            .Number("NonUnique", key->nonunique)
            .Number("Components", key->components)
            .To(reply, "Index");
        for (int c = 1; c <= key->components; ++c) {
            if (const DSCOMPONENT* component = DSComponentAt(key, c)) {
                AppendComponent(reply, k, c, *component);
            }
        }
    }
    // Ends the list, whose length varies with the components and their columns.
    reply.String("End");
}

void AppendSchema(Reply& reply, const DS_SCHEMA_S* schema) {
    if (schema == nullptr) {
        reply.Long(0);
        return;
    }
    reply.Long(1)
        .String(schema->schema_name != nullptr ? schema->schema_name : "")
        .String(schema->schema_owner != nullptr ? schema->schema_owner : "")
        .Long(schema->schema_id);
}

}  // namespace ks::peers
