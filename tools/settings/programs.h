// What each program keeps of the settings: its registry keys with their
// values in read and write order, the sections its Export writes and the
// keys its Import takes from each section.
#pragma once

#include <string_view>
#include <vector>

#include "runtime/settingrows/settingrows.h"

namespace ks::settings {

inline constexpr std::string_view kHandlerKey = settingrows::kHandlerKey;
inline constexpr std::string_view kMicroFocusKey = settingrows::kMicroFocusKey;
inline constexpr std::string_view kEsqlKey = settingrows::kEsqlKey;

inline constexpr std::string_view kOdbcSection =
    settingrows::SectionName(settingrows::Section::kOdbc);
inline constexpr std::string_view kOtherSection =
    settingrows::SectionName(settingrows::Section::kOther);
inline constexpr std::string_view kMicroFocusSection = "Micro Focus Language Options";
inline constexpr std::string_view kRuntimeSection = "Runtime Options";

// The export and import items a user selects; each stands for one or two
// sections.
enum class Item : unsigned { kMicroFocus = 1, kOdbc = 2, kOther = 4 };

class ItemSet {
  public:
    constexpr ItemSet() = default;
    constexpr ItemSet(std::initializer_list<Item> items) {
        for (Item item : items) {
            bits_ |= static_cast<unsigned>(item);
        }
    }
    static constexpr ItemSet All() { return {Item::kMicroFocus, Item::kOdbc, Item::kOther}; }
    constexpr bool Has(Item item) const { return (bits_ & static_cast<unsigned>(item)) != 0; }
    constexpr bool empty() const { return bits_ == 0; }
    constexpr ItemSet With(Item item) const {
        ItemSet more = *this;
        more.bits_ |= static_cast<unsigned>(item);
        return more;
    }

  private:
    unsigned bits_ = 0;
};

struct Section {
    std::string_view name;
    Item item;
    std::vector<std::string_view> keys;
};

struct RegistryKey {
    std::string_view path;
    std::vector<std::string_view> names;
};

struct Program {
    std::vector<RegistryKey> keys;  // in the order they are read and written
    std::vector<Section> written;   // what Export writes, in order
    std::vector<Section> read;      // what Import takes

    // Every name of the keys and sections, each once.
    std::vector<std::string_view> Names() const;
};

// The run times' settings the tools keep for `program` (kHandler or kEsql)
// in `section`, in registry and export order.
std::vector<const settingrows::SettingRow*> KeptRows(settingrows::Programs program,
                                                     settingrows::Section section);

// hndlcfg32: the file handler's two keys.
const Program& HandlerConfiguration();
// esqlcfg32: the embedded-SQL key.
const Program& EsqlConfiguration();
// DSSETUP with the configuration key "FileHandler" and "EmbeddedSQL"; they
// write no settings file.
const Program& SetupHandlerSettings();
const Program& SetupEsqlSettings();

}  // namespace ks::settings
