// The file handler's settings as a machine might hold them: registry values
// of any type and content under the names it reads (its settings and the
// type mappings of every handler kind), and the text of "sqlrecio.ini" in
// the current directory, all from the fuzzer's bytes. The input is records
// of the registry values, then a byte 0xFF, then the profile's text:
//   record = key byte, name byte, type byte, length byte, that many bytes.
// The registry is held in memory; the current directory is a private one
// (give the corpus and artifact paths absolute).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "lib/base/registry/registry.h"
#include "lib/base/registry/registry_memory.h"
#include "lib/base/platform/files/tempfile.h"
#include "runtime/filehandler/settings/settings.h"
#include "runtime/filehandler/settings/typemap.h"

namespace {

// The keys the handler reads: its settings, then the type mappings of the
// Micro Focus, RM, mbp and Acu handlers.
std::string KeyOf(std::uint8_t which) {
    static constexpr const char* kKinds[] = {"", "\\MicroFocus", "\\RM", "\\Mbp", "\\Acu"};
    return std::string(ks::fh::kSettingsKey) + kKinds[which % 5];
}

std::string NameOf(std::uint8_t which) {
    const auto settings = ks::fh::SettingNames();
    const auto& mappings = ks::fh::TypeMapNames();
    const std::size_t index = which % (settings.size() + mappings.size());
    return std::string(index < settings.size() ? settings[index]
                                               : mappings[index - settings.size()]);
}

struct Directory {
    ks::os::ScopedTempDirectory dir{"ksfhsettings"};
    Directory() { std::filesystem::current_path(dir.path()); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Directory current;
    auto store = std::make_shared<ks::reg::MemoryStore>();
    std::size_t at = 0;
    while (at + 4 <= size && data[at] != 0xFF) {
        const std::size_t length = data[at + 3];
        const std::size_t end = std::min(size, at + 4 + length);
        ks::reg::Value value;
        value.name = NameOf(data[at + 1]);
        value.type = data[at + 2] % 12;
        value.data.assign(data + at + 4, data + end);
        store->SetValue(ks::reg::Hive::kLocalMachine, KeyOf(data[at]), value);
        at = end;
    }
    const std::string_view profile =
        at < size ? std::string_view(reinterpret_cast<const char*>(data) + at + 1, size - at - 1)
                  : std::string_view();
    if (std::FILE* file = std::fopen(ks::fh::ProfileFilePath().c_str(), "wb")) {
        std::fwrite(profile.data(), 1, profile.size(), file);
        std::fclose(file);
    }
    ks::reg::ScopedStore installed(store);
    ks::fh::ReadSettings();
    for (int kind = ks::fh::kHandlerKindNone; kind <= ks::fh::kHandlerKindDefaults; ++kind) {
        ks::fh::FHTYPEMAP map;
        ks::fh::LoadTypeMap(kind, map);
    }
    return 0;
}
