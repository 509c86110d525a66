// A repository with its catalog for the tests of the settings dialogs and
// what they store, with its attributes set and read as text.
#pragma once

#include <array>
#include <string>

#include "generator/schema/settings/values/typemappings.h"
#include "tests/repostore/repository_fixture.h"

namespace ks::schema::settings {

// The usage codes of the Type Mappings tab, in its order.
inline constexpr std::array<std::int32_t, 8> kUsages = {8, 3, 1, 2, 4, 5, 6, 16};

class SettingsRepository : public ks::test::repostore::RepositoryTest {
  protected:
    void SetUp() override {
        RepositoryTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        ASSERT_EQ(TLMDBCreateCatalog(queue_, repository_), DBC_SUCCESS)
            << ks::test::repostore::QueueText(queue_);
    }
    void Set(const std::string& name, const std::string& value) {
        ASSERT_EQ(TLMDBSetAttributeValue(queue_, repository_, name.c_str(), value.c_str(), DBC_NTS),
                  DBC_SUCCESS)
            << ks::test::repostore::QueueText(queue_);
    }
    // The attribute's value, or "(absent)".
    std::string Held(const std::string& name) {
        char value[300] = {};
        const auto present =
            TLMDBGetAttributeValue(queue_, repository_, name.c_str(), value, sizeof value);
        DBCFreeMsgsS(queue_);
        return present == 1 ? value : "(absent)";
    }
    // The column type stored for `usage`, or -1 when it has none.
    std::int32_t StoredType(std::int32_t usage) {
        TLMDB_COLUMN_TYPE_S row{usage, -1};
        const DBCRETURN code = TLMDBSelectColumnType(queue_, repository_, &row);
        DBCFreeMsgsS(queue_);
        return code == DBC_SUCCESS ? row.SQL_TYPE : -1;
    }
    std::array<TypeMapping, kUsages.size()> Mappings(std::int32_t sql_type) {
        std::array<TypeMapping, kUsages.size()> mappings{};
        for (std::size_t i = 0; i < kUsages.size(); ++i) {
            mappings[i] = {kUsages[i], sql_type};
        }
        return mappings;
    }
};

}  // namespace ks::schema::settings
