// What the classifier makes of one statement text: its kind and the names,
// texts and counts the executors need.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "lib/dbc/messages/types.h"

namespace ks::esql {

enum class StatementKind {
    kOther = 1,
    kClose = 2,
    kCommit = 3,
    kConnect = 4,
    kDescribe = 5,
    kDisconnect = 6,
    kExecute = 7,
    kExecuteImmediate = 8,
    kOpen = 9,
    kPrepare = 10,
    kRollback = 11,
    kSelectInto = 12,
    kSet = 13,
};

// DESCRIBE's choice.
enum class DescribeChoice { kAll = 0, kInput = 1, kOutput = 2 };

struct Classification {
    StatementKind kind = StatementKind::kOther;
    // The cursor, statement or connection name, the connection string or the
    // statement to run, the rebuilt SELECT, or the first word of another
    // statement; absent where a marker stands for it.
    std::optional<std::string> first;
    // CONNECT's connection name, PREPARE's statement text.
    std::optional<std::string> second;
    DescribeChoice choice = DescribeChoice::kOutput;
    // Markers after USING (EXECUTE, OPEN) or INTO targets (singleton SELECT).
    int count = 0;
    // DISCONNECT without a name.
    bool no_name = false;
};

// Classifies `text`; the messages of a failure (SQLSTATE "42000") go to the
// queue and give none.
std::optional<Classification> Classify(DBCHANDLE queue, std::string_view text);

}  // namespace ks::esql
