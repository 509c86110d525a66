// The "DataSource" service of a data-source server: its request bytes and
// the protocol versions that matter to a client.
#pragma once

namespace ks::datasrc {

// Request bytes of the "DataSource" service.
enum class DataSourceRequest : unsigned char {
    kFileNameOfTable = 1,
    kTableOfFileName = 2,
    kCreateCatalog = 3,
    kDropCatalog = 4,
    kOpenCatalog = 5,
    kCloseCatalog = 6,
    kUpdateCatalog = 7,
    kCreateTableDefinition = 8,
    kLoadTableDefinition = 9,
    kDropTableDefinition = 10,
    kCreateTableFile = 11,
    kDropTableFile = 12,
    kNumTableRows = 13,
    kSysTableDefinition = 14,
    kVerifyTableMode = 15,
    kCreateSchema = 16,
    kDropSchema = 17,
    kLoadSchema = 18,
    kReorgTableDefinition = 19,
    kReorgTableDefinitions = 20,
    kQueryVersion = 100,
    kSetVersion = 101,
};

// The service's name, sent once on a new connection.
inline constexpr const char* kDataSourceService = "DataSource";
// The first version that serves every request but the reorganisations, and
// the first that serves them too.
inline constexpr long kLowestServedVersion = 2;
inline constexpr long kReorgVersion = 3;

}  // namespace ks::datasrc
