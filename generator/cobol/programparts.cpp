#include "generator/cobol/programparts.h"

#include <algorithm>

#include "generator/cobol/connectstring.h"
#include "generator/cobol/mapping/columnlayout.h"
#include "generator/cobol/names/cobolname.h"
#include "generator/cobol/worktables/worktables.h"
#include "lib/dbc/msgqueue.h"

namespace ks::cobolgen {

namespace {

constexpr std::size_t kLiteralPiece = 40;
constexpr std::size_t kRdfNameCut = 100;

}  // namespace

std::string TableName(const ObjectRow& object, std::string_view suffix) {
    const std::string_view table = object.object_name;
    return MakeCobolName(suffix.empty() ? table : table.substr(0, kCutBeforeSuffix), suffix);
}

ObjectNames NamesOf(const ObjectRow& object) {
    return {TableName(object, ""), TableName(object, "-FILE-NAME"), TableName(object, "-STATUS"),
            TableName(object, "-RECORD"),
            MakeCobolName(std::string_view(object.object_name).substr(0, kRdfNameCut))};
}

std::string FileSpecification(const ObjectRow& object, const std::string& connect_string,
                              bool always_separator) {
    std::string table = object.schema_name.empty() ? object.object_name
                                                   : object.schema_name + "." + object.object_name;
    std::string file_spec = "TBL=" + AttributeValue(table) + ";RDF=" + NamesOf(object).rdf + ".rdf";
    const std::string connection = WithoutPassword(connect_string);
    if (!connection.empty() || always_separator) {
        file_spec += ";" + connection;
    }
    return file_spec;
}

std::vector<std::string> LiteralPieces(std::string_view text) {
    std::vector<std::string> pieces;
    std::string piece;
    for (char c : text) {
        const std::size_t width = c == '"' ? 2 : 1;
        if (piece.size() + width > kLiteralPiece) {
            pieces.push_back(piece);
            piece.clear();
        }
        piece += c;
        if (c == '"') {
            piece += c;
        }
    }
    if (!piece.empty()) {
        pieces.push_back(piece);
    }
    return pieces;
}

bool HoldsControlCharacter(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
    });
}

void WriteSpecificationLiterals(DBCHANDLE queue, const ObjectRow& object,
                                const std::string& file_spec, std::string_view indent,
                                std::string& out) {
    if (HoldsControlCharacter(file_spec)) {
        const std::string reason = "The file specification of table " + object.object_name +
                                   " holds a control character; no COBOL literal can carry it";
        DBCRegisterMsgS(queue, "HY000", 0, DBC_ERROR, reason.c_str());
        return;
    }
    for (const std::string& piece : LiteralPieces(file_spec)) {
        out += std::string(indent) + "\"" + piece + "\"\n";
    }
}

void WriteDriverBlock(DBCHANDLE queue, PDBSCONNECTION_S source, const GeneratorSettings& settings,
                      std::string& out) {
    if (settings.IncludeDriverInfo == 0 || source == nullptr) {
        return;
    }
    PDBSINFO_S info = DBSGetConnectInfoS(queue, source);
    if (info == nullptr) {
        return;
    }
    auto text = [](const KSCHAR_T* value) { return std::string(value != nullptr ? value : ""); };
    out += "      * DBMS Name:      " + text(info->dbmsname) + "\n";
    out += "      * DBMS Version:   " + text(info->dbmsversion) + "\n";
    out += "      * Driver Name:    " + text(info->drivername) + "\n";
    out += "      * Driver Version: " + text(info->driverversion) + "\n";
    out += "      * Driver ODBC Version: " + text(info->driverodbcversion) + "\n";
}

ObjectLayout ReadObjectLayout(DBCHANDLE queue, PDBSCONNECTION_S source, const ObjectRow& object,
                              const GeneratorSettings& settings, bool with_keys) {
    ObjectLayout layout;
    PDBSCONNECTION_S work = LoadObjectLayout(queue, source, object, settings.LongVarCharLength,
                                             settings.LongVarBinaryLength, with_keys);
    if (work == nullptr) {
        return layout;
    }
    std::map<std::string, std::string> data_names;
    ListColumns(queue, work, [&](const ColumnLayout& column) {
        layout.columns.push_back(column);
        data_names.emplace(column.column_name, column.data_name);
        return 1;
    });
    layout.record_length = RecordLength(queue, work);
    if (with_keys) {
        ListKeys(queue, work, [&](const KeyRow& key) {
            layout.keys.push_back(key);
            return 1;
        });
        for (const KeyRow& key : layout.keys) {
            ListComponents(queue, work, key.sequence, [&](const ComponentRow& component) {
                auto found = data_names.find(component.column_name);
                layout.key_data_names[key.sequence].push_back(
                    found != data_names.end() ? found->second : MakeCobolName(component.column_name));
                return 1;
            });
        }
        ListKeyColumns(queue, work, [&](const ColumnLayout& column) {
            layout.key_columns.push_back(column);
            return 1;
        });
    }
    CloseWorkConnection(work);
    return layout;
}

std::vector<ObjectRow> SelectedObjects(DBCHANDLE queue) {
    std::vector<ObjectRow> objects;
    PDBSCONNECTION_S work = ConnectWorkDataSource(queue);
    ListSelectedObjects(queue, work, [&](const ObjectRow& row) {
        objects.push_back(row);
        return 1;
    });
    CloseWorkConnection(work);
    return objects;
}

}  // namespace ks::cobolgen
