// What the tests of the data-access client share: a queue per test, a fake
// data source playing the test's script, and readers of what the client
// handed out.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lib/brisant/client.h"
#include "lib/dbc/messages/msgqueue.h"
#include "tests/support/brisantfake/fake.h"

namespace ks::brisant::testing {

namespace fake = ks::brisant::fake;

struct QueueDeleter {
    void operator()(void* queue) const { DBCDestroyMsgQueueS(queue); }
};
using Queue = std::unique_ptr<void, QueueDeleter>;

inline Queue NewQueue() {
    return Queue(DBCCreateMsgQueueS(nullptr));
}

// The queue's records as "STATE text", oldest first; the queue is emptied.
inline std::vector<std::string> Drain(DBCHANDLE queue) {
    std::vector<std::string> records;
    DBCRETURN code = 0;
    KSTCHAR_T state[6] = {};
    std::int32_t native = 0;
    KSTCHAR_T text[DBC_MAX_MESSAGE_LENGTH + 1] = {};
    DBCLEN length = 0;
    while (DBCQueryMsgS(queue, &code, state, &native, text, sizeof text, &length) == 0) {
        records.push_back(std::string(state) + " " + text);
    }
    DBCFreeMsgsS(queue);
    return records;
}

// The character value of a fetched column, or nullopt without one.
inline std::optional<std::string> CharOf(const BNRESULTROW_S* row, int column) {
    if (row == nullptr || column > row->values || row->valuearray[column] == nullptr ||
        row->valuearray[column]->type != DBC_VALUE_CHAR) {
        return std::nullopt;
    }
    const DBCVALUE& value = *row->valuearray[column];
    return std::string(value.data.string.data, value.data.string.length);
}

// A result table of one VARCHAR column "NAME" over the given texts.
inline fake::ResultSet NamesResult(const std::vector<std::string>& names) {
    fake::ResultSet result;
    result.columns = {{.name = "NAME", .sqltype = DBC_SQL_VARCHAR, .length = 30, .precision = 30}};
    for (const auto& name : names) {
        result.rows.push_back({{fake::Cell::Char(name)}, {}});
    }
    return result;
}

// A test with a queue and, once Play is called, a fake data source and a
// location connected to it.
class ClientTest : public ::testing::Test {
  protected:
    void TearDown() override {
        if (location_ != nullptr) {
            BNDisconnectS(queue(), location_);
        }
        if (fake_ != nullptr) {
            EXPECT_EQ(fake_->Mismatches(), std::vector<std::string>());
            EXPECT_EQ(fake_->Unused(), std::vector<std::string>());
        }
    }

    DBCHANDLE queue() const { return queue_.get(); }

    // Plays `script` behind a location connected with an empty name.
    void Play(fake::Script script) {
        script.connects.insert(script.connects.begin(), fake::ConnectStep{});
        fake_ = std::make_unique<fake::Fake>(std::move(script));
        location_ = BNConnectS(queue(), nullptr, "", DBC_NTS, nullptr, 0, "", DBC_NTS);
        ASSERT_NE(location_, nullptr) << ::testing::PrintToString(Drain(queue()));
    }

    DBCHANDLE Prepare(const char* sql) {
        DBCHANDLE statement = BNPrepareS(queue(), location_, sql, DBC_NTS, nullptr, 0);
        EXPECT_NE(statement, nullptr) << ::testing::PrintToString(Drain(queue()));
        return statement;
    }

    // Every row's first column as text, fetching until the end.
    std::vector<std::string> FetchNames(DBCHANDLE statement) {
        std::vector<std::string> names;
        while (const BNRESULTROW_S* row = BNFetchS(queue(), statement)) {
            names.push_back(CharOf(row, 1).value_or("?"));
        }
        return names;
    }

    std::vector<std::string> Operations() const {
        std::vector<std::string> operations;
        for (const auto& call : fake_->Calls()) {
            operations.push_back(call.operation);
        }
        return operations;
    }

    Queue queue_ = NewQueue();
    std::unique_ptr<fake::Fake> fake_;
    DBCHANDLE location_ = nullptr;
};

}  // namespace ks::brisant::testing
