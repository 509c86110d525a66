// The values of one program, one copy each: what its pages show, its
// registry keys hold and its settings files carry.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tools/settings/definitions.h"

namespace ks::settings {

struct Setting {
    Definition definition;
    std::int32_t number = 0;
    std::string text;
};

class SettingTable {
  public:
    // One setting per name (a repeated name counts once; a name without
    // definition is left out), each at its initial value.
    explicit SettingTable(std::span<const std::string_view> names);

    Setting* Find(std::string_view name);
    const Setting* Find(std::string_view name) const;
    // 0 or the empty text for a name the table does not hold.
    std::int32_t Number(std::string_view name) const;
    std::string Text(std::string_view name) const;
    // Ignored for a name the table does not hold.
    void SetNumber(std::string_view name, std::int32_t number);
    void SetText(std::string_view name, std::string_view text);

    // The named settings back to their initial values.
    void Reset(std::span<const std::string_view> names);

    std::span<const Setting> settings() const { return settings_; }

  private:
    std::vector<Setting> settings_;
};

}  // namespace ks::settings
