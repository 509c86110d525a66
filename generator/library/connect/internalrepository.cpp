// The internal repository: a directory of COBOL data files, its data dictionary opened or made.
#include "generator/library/connect/internalrepository.h"

#include <array>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <optional>
#include <utility>

#include "generator/library/connect/connectchoice.h"
#include "generator/library/connect/repositorytables.h"
#include "generator/repository/tlmdb.h"
#include "lib/base/platform/process/process.h"
#include "lib/base/registry/registry.h"
#include "lib/datasrc/facade/dsfacade.h"
#include "lib/dbc/strings/attrtoken.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/dbc/messages/ownqueue.h"
#include "lib/files/fh.h"

namespace ks::library {

namespace {

namespace fs = std::filesystem;

// The longest attribute string of a catalog.
constexpr std::size_t kAttributesMax = 1023;

void Refuse(DBCHANDLE queue, const char* text) {
    DBCRegisterMsgS(queue, "HY000", 0, DBC_ERROR, text);
}

// Whether a file can be made in `directory`: a file of this process's own
// name is made and removed again.
bool CanWriteIn(const fs::path& directory) {
    static std::atomic<unsigned> next{0};
    const fs::path probe =
        directory / ("~kestrum-" + std::to_string(ks::os::ProcessId()) + "-" +
                     std::to_string(next.fetch_add(1)) + ".tmp");
    std::error_code ignored;
    if (fs::exists(probe, ignored)) {
        return false;
    }
    bool made = false;
    {
        std::ofstream file(probe);
        made = file.is_open();
    }
    fs::remove(probe, ignored);
    return made;
}

// The reason a directory cannot hold the repository, or null.
const char* Unfit(std::string_view directory) {
    if (directory.find_first_not_of(' ') == std::string_view::npos) {
        return "Please specify a path for the configuration directory.";
    }
    std::error_code error;
    const fs::path path{std::string(directory)};
    if (!fs::is_directory(path, error)) {
        return "The configuration directory does not exist. Please specify a valid path.";
    }
    if (!CanWriteIn(path)) {
        return "The configuration directory cannot be written. Please specify a directory "
               "you may write to.";
    }
    if (!ks::attr::BracesPairUp(directory)) {
        return "The path of the configuration directory holds braces that do not pair up. "
               "Please specify another path.";
    }
    return nullptr;
}

std::string MachineDefault(std::string_view name, std::size_t field, const char* built_in) {
    const auto value = ks::reg::ActiveStore()->QueryValue(
        ks::reg::Hive::kLocalMachine, KindKey(RepositoryKind::kInternal), name);
    const std::optional<std::string> text = value.ok() ? value.value.AsString() : std::nullopt;
    if (!text || text->size() >= field || !ks::attr::BracesPairUp(*text)) {
        return built_in;
    }
    return *text;
}

void RecordLocation(std::string_view directory, const InternalDefaults& defaults) {
    RecordKind(RepositoryKind::kInternal);
    const std::pair<const char*, std::string_view> values[] = {
        {"Driver", defaults.driver},           {"DBQ", directory},
        {"FileType", defaults.file_type},      {"DataFormat", defaults.data_format},
        {"Layout", defaults.layout},
    };
    const std::string key = KindKey(RepositoryKind::kInternal);
    for (const auto& [name, text] : values) {
        RecordText(key, name, text);
    }
}

// Driver, Qualifier, FileType, DataFormat and Layout, each value in braces
// where it holds a separator, so that none adds a keyword.
std::string CatalogAttributes(std::string_view directory, const InternalDefaults& defaults) {
    const std::pair<const char*, std::string_view> pairs[] = {
        {"Driver", defaults.driver},          {"Qualifier", directory},
        {"FileType", defaults.file_type},     {"DataFormat", defaults.data_format},
        {"Layout", defaults.layout},
    };
    std::string text;
    for (const auto& [keyword, value] : pairs) {
        if (!text.empty()) {
            text += ";";
        }
        text += keyword;
        text += "=";
        ks::attr::AppendText(text, value);
    }
    return text;
}

// Whether this process can make and open files of the repository's file
// type in `directory`. When its handler library is missing (a Windows
// program without a Micro Focus run time), one message says so and what to
// choose instead, before any file is made: the dictionary's files would
// each fail alike.
bool FileTypeServed(DBCHANDLE queue, std::string_view directory, const InternalDefaults& defaults) {
    const int type = FHFileTypeOfName(defaults.file_type.c_str());
    if (type == FH_UNDEFINED) {
        return true;  // the data source names an unknown file type itself
    }
    std::string problem;
    {
        ks::dbc::OwnQueue scratch;
        problem =
            ks::files::LocalHandlerProblem(scratch, type, std::string(directory).c_str(), nullptr);
    }
    if (problem.empty()) {
        return true;
    }
    const std::string text =
        "The internal repository cannot be kept in files of the type \"" + defaults.file_type +
        "\" here: " + problem +
        ". Nothing was created. Choose a file type this machine serves, such as D-ISAM, as the "
        "value FileType of the machine's key HKEY_LOCAL_MACHINE\\" +
        KindKey(RepositoryKind::kInternal) + ", or use an ODBC Database.";
    Refuse(queue, text.c_str());
    return false;
}

// Opens the data dictionary and brings it up to date, or creates it when it
// does not open (the messages of the failed open are dropped).
void OpenOrCreateDictionary(DBCHANDLE queue, const std::string& attributes) {
    DBCHANDLE location = DSConnectS(queue, "", 0, nullptr, 0);
    if (location == nullptr) {
        return;
    }
    DBCHANDLE catalog = nullptr;
    {
        ks::dbc::OwnQueue scratch;
        catalog = DSOpenCatalogS(scratch, location, attributes.c_str(), DBC_NTS);
    }
    if (catalog != nullptr) {
        DSUpdateCatalogS(queue, catalog);
        DSCloseCatalogS(queue, catalog);
    } else {
        DSCreateCatalogS(queue, location, attributes.c_str(), DBC_NTS);
    }
    DSDisconnectS(queue, location);
}

}  // namespace

InternalDefaults ReadInternalDefaults() {
    return {MachineDefault("Driver", 256, "KESTRUM Data Dictionary"),
            MachineDefault("FileType", 50, "Micro Focus"),
            MachineDefault("DataFormat", 50, "Micro Focus COBOL"),
            MachineDefault("Layout", 50, "Version3")};
}

PDBSCONNECTION_S ConnectInternalRepository(DBCHANDLE queue, std::string_view directory) {
    if (const char* reason = Unfit(directory)) {
        Refuse(queue, reason);
        return nullptr;
    }
    const InternalDefaults defaults = ReadInternalDefaults();
    RecordLocation(directory, defaults);
    const std::string attributes = CatalogAttributes(directory, defaults);
    if (attributes.size() > kAttributesMax) {
        Refuse(queue, "The attributes of the configuration directory are longer than 1023 "
                      "characters.");
        return nullptr;
    }
    if (!FileTypeServed(queue, directory, defaults)) {
        return nullptr;
    }
    OpenOrCreateDictionary(queue, attributes);
    const DBCRETURN code = DBCGetMsgCodeS(queue);
    if (code < 0 || code == DBC_NO_DATA) {
        return nullptr;
    }
    // The registry names this repository: no connection string that an
    // earlier choice of this process set stands in its way.
    TLMDBSetConnectString(queue, "", 0);
    PDBSCONNECTION_S repository = TLMDBConnect(queue);
    return WithRepositoryTables(queue, repository,
                                repository != nullptr && LacksRepositoryTables(repository));
}

}  // namespace ks::library
