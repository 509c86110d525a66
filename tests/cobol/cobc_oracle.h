// GnuCOBOL as the reference for layouts: what cobc -std=mf allocates for a
// source, read from its symbol listing, and the offsets that a compiled
// program finds for its items at run time.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ks::cobol::test {

struct OracleItem {
    int32_t level = 0;
    std::string name;
    int64_t offset = 0;
    int64_t size_one = 0;
    int64_t occurs = 1;
};

bool have_cobc();
std::string upper(std::string s);

// Items of the symbol listing with offsets worked out from the sizes: an
// elementary item lists the size of one occurrence, a group that of all its
// occurrences; an item starts where the items before it at its level end,
// a redefining item where the item it redefines starts. Slack bytes are not
// listed: for SYNCHRONIZED items only `run_offset_probe` tells the offsets.
std::vector<OracleItem> read_listing(const std::string& listing);

// Runs cobc on `source` in `dir`; the listing's items, or nothing when cobc
// rejects the source (its messages in `log`).
std::optional<std::vector<OracleItem>> cobc_layout(const std::filesystem::path& dir,
                                                   const std::string& source, bool free_format,
                                                   const std::string& include, std::string* log);

// An item whose offset the probe program asks for: the reference that names
// it ("B OF G OF R (1, 1)") and the record it is measured from.
struct ProbedItem {
    std::string reference;
    std::string record;
};

// Compiles and runs `program` ("FIXED 80", its procedure division missing)
// with a procedure division that prints each item's offset from the start
// of its record; the offsets in the order of `items`, or nothing when cobc
// or the program fails (the reason in `log`).
std::optional<std::vector<int64_t>> run_offset_probe(const std::filesystem::path& dir,
                                                     const std::string& program,
                                                     const std::vector<ProbedItem>& items,
                                                     std::string* log);

}  // namespace ks::cobol::test
