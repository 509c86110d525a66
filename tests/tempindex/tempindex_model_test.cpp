// Random writes, deletes and key-changing rewrites against a plain model:
// after each step both keys deliver exactly the live records in key order.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "tests/tempindex/tempfile_support.h"

namespace {

using ks::test::TempFile;

// Key 1: bytes 0-3, unique; key 2: bytes 4-5, duplicates, descending.
constexpr const char* kModelKeys = "{Offset=0;Length=4},{Offset=4;Length=2;Order=Desc;Unique=No}";

// Four digits from 1000 to 1059, two from 10 to 17, an "r" and one digit fill the eight bytes
// exactly. With so few values, writes often meet a held key 1, and key 2 builds long runs of equal
// values.
std::string MakeRecord(std::mt19937& random) {
    std::string record = std::to_string(1000 + random() % 60) + std::to_string(10 + random() % 8);
    return record + "r" + std::to_string(random() % 10);
}

class Model {
  public:
    // `except` is the key of the record being rewritten, whose own value does not count as taken:
    // 1005 may become 1005 again, but not 1007 while another record holds that.
    bool HasKey(const std::string& key1, const std::string& except = "") const {
        return key1 != except && live_.count(key1) != 0;
    }
    void Put(const std::string& record) { live_[record.substr(0, 4)] = record; }
    void Erase(const std::string& key1) { live_.erase(key1); }
    std::vector<std::string> ByKey1() const {
        std::vector<std::string> records;
        for (const auto& [key, record] : live_) {
            records.push_back(record);
        }
        return records;
    }
    std::vector<std::string> Key2Values() const {
        std::vector<std::string> values;
        for (const auto& [key, record] : live_) {
            values.push_back(record.substr(4, 2));
        }
        // Sorting through reverse iterators leaves the values descending, as key 2 orders them.
        // Only values are kept, because the model does not track the order among equal ones.
        std::sort(values.rbegin(), values.rend());
        return values;
    }
    // Needs at least one live record, since the remainder by a size of zero is undefined; the test
    // comes here only when the model is not empty.
    std::string Any(std::mt19937& random) const {
        auto it = live_.begin();
        std::advance(it, random() % live_.size());
        return it->first;
    }
    bool empty() const { return live_.empty(); }

  private:
    std::map<std::string, std::string> live_;
};

TEST(TempIndexModel, KeysStayInOrderThroughWritesDeletesAndRewrites) {
    TempFile file(8, kModelKeys);
    Model model;
    std::mt19937 random(20261212);
    for (int step = 0; step < 3000; ++step) {
        SCOPED_TRACE(step);
        // 0 and 1 write, 2 deletes, 3 rewrites; an empty file can only be written to.
        int op = static_cast<int>(random() % 4);
        if (op <= 1 || model.empty()) {
            std::string record = MakeRecord(random);
            bool taken = model.HasKey(record.substr(0, 4));
            ASSERT_EQ(file.Write(record), taken ? DBC_ERROR : DBC_SUCCESS);
            if (!taken) {
                model.Put(record);
            }
        } else {
            std::string key1 = model.Any(random);
            std::string probe = file.Record(key1);
            // Delete and rewrite act on the handle's current record, so this read by key 1 has to
            // come first.
            ASSERT_EQ(TEMPReadRandomS(file.queue(), file.handle(), 1, 0, nullptr, probe.data()),
                      DBC_SUCCESS);
            if (op == 2) {
                ASSERT_EQ(TEMPDeleteCurrentS(file.queue(), file.handle(), 8, nullptr), DBC_SUCCESS);
                model.Erase(key1);
            } else {
                std::string record = MakeRecord(random);
                bool taken = model.HasKey(record.substr(0, 4), key1);
                ASSERT_EQ(TEMPRewriteCurrentS(file.queue(), file.handle(), 8, record.data()),
                          taken ? DBC_ERROR : DBC_SUCCESS);
                if (!taken) {
                    // Erasing comes before putting: a rewrite that keeps its key 1 would otherwise
                    // remove the record just stored.
                    model.Erase(key1);
                    model.Put(record);
                }
            }
        }
        // Refused writes leave messages; taking them at each step keeps them from piling up over
        // the run.
        file.Messages();
        if (step % 100 == 99) {
            ASSERT_EQ(file.ReadAll(1), model.ByKey1());
            std::vector<std::string> key2;
            for (const std::string& record : file.ReadAll(2)) {
                key2.push_back(record.substr(4, 2));
            }
            ASSERT_EQ(key2, model.Key2Values());
            std::vector<std::string> slots = file.ReadAll(0);
            // Slot order depends on which freed slots were reused, so the records are sorted
            // before the comparison; their first four bytes are unique, which makes that key 1's
            // order.
            std::sort(slots.begin(), slots.end());
            ASSERT_EQ(slots, model.ByKey1());
        }
    }
}

}  // namespace
