// The benchmark's queries at a given number of orders.
#include "bench/sql_engine_bench_queries.h"

namespace ks::bench {
namespace {

// The titles in Queries spell these counts out as text ("10,000 statements", "2,000 INSERTs"), so
// changing a constant here means changing the titles that quote it.
constexpr long kLookups = 10000;
constexpr long kOrLookups = 1000;
constexpr long kChanges = 2000;
constexpr long kTextValues = 1000;
constexpr long kTextJoinRows = 2000;
constexpr long kTransactionInserts = 10000;
// One run of query 20 makes 100 entries of one UPDATE and 10 lookups, which is 1,100 statements,
// while its `work` counts the 100 entries.
constexpr long kOrderEntries = 100;
constexpr long kLookupsPerEntry = 10;

std::string Num(long value) {
    return std::to_string(value);
}

// `count` statements made by `make` from 0 to count - 1.
template <typename Make>
std::vector<std::string> Repeat(long count, Make make) {
    // `make` is called before Repeat returns, so callers may pass lambdas that capture their
    // locals by reference. `count` must not be negative: the cast for reserve would turn it into a
    // huge size.
    std::vector<std::string> statements;
    statements.reserve(static_cast<std::size_t>(count));
    for (long i = 0; i < count; ++i) {
        statements.push_back(make(i));
    }
    return statements;
}

// A key spread over 1..n by a multiplier prime to it.
long Spread(long i, long n) {
    // With n = 1000, i = 0, 1, 2 gives 1, 920, 839. As 7919 is prime, n successive values of i
    // give n different keys unless n is a multiple of 7919; past n the keys repeat. n must be
    // above 0, being the divisor.
    return (i * 7919) % n + 1;
}

// `count` statements of `text` followed by a key spread over 1..n.
std::vector<std::string> ByKey(long count, const std::string& text, long n) {
    return Repeat(count, [&](long i) { return text + Num(Spread(i, n)); });
}

// Joins one table to itself under the aliases t1, t2 and so on, each tied to the alias before it.
// Chain(2) gives FROM CUSTOMER t1, CUSTOMER t2 WHERE t1.C_ID = 5 AND t2.C_ID = t1.C_ID. The
// constant on t1 pins every later alias to the same C_ID, so the statement grows in tables but not
// in matching rows.
std::string Chain(int tables) {
    std::string from;
    std::string where = "t1.C_ID = 5";
    for (int t = 1; t <= tables; ++t) {
        from += (t > 1 ? ", CUSTOMER t" : "CUSTOMER t") + std::to_string(t);
        if (t > 1) {
            where += " AND t" + std::to_string(t) + ".C_ID = t" + std::to_string(t - 1) + ".C_ID";
        }
    }
    return "SELECT COUNT(*) FROM " + from + " WHERE " + where;
}

// OrPairs(2) gives (O_ID = 1 OR C_ID = 7) AND (O_ID = 2 OR C_ID = 7). From two pairs on, no single
// O_ID can meet them all, so the rows found are those with C_ID 7. At least one pair is needed, or
// WHERE would be left without a condition.
std::string OrPairs(int pairs) {
    std::string where;
    for (int p = 0; p < pairs; ++p) {
        where += (p > 0 ? " AND (O_ID = " : "(O_ID = ") + Num(p + 1) + " OR C_ID = 7)";
    }
    return "SELECT O_ID FROM ORDERS WHERE " + where;
}

}  // namespace

// Builds the whole list as text and runs nothing. Reading queries are collected in `queries`,
// those that write in `changes`, which is appended at the end. Sizes matter to the integer
// divisions below: n / 2 is a divisor in Spread, so there must be at least 2 orders, and under 100
// orders n / 100 is 0, which leaves query 2 an empty range.
std::vector<Query> Queries(const Sizes& sizes, bool sqlite) {
    const long n = sizes.orders;
    const long nc = sizes.customers;
    const std::string date = sqlite ? "'2024-05-05'" : "DATE '2024-05-05'";
    std::string in_list;
    // The keys come scattered, not ascending, and are 100 different ones once n is at least 100
    // and no multiple of 7919.
    for (long i = 0; i < 100; ++i) {
        in_list += (i > 0 ? ", " : "") + Num(Spread(i, n));
    }
    auto one = [](std::string sql) { return std::vector<std::string>{std::move(sql)}; };
    // New keys start at n + 1, so they miss the orders 1..n when the table is ORDERS: with n =
    // 100,000 the default count fills 100,001 to 102,000. C_ID is spread over the customers, and
    // AMOUNT is i.5, such as 3.5 for the fourth row.
    auto inserts = [&](const std::string& table, long count = kChanges) {
        return Repeat(count, [&](long i) {
            return "INSERT INTO " + table + " VALUES (" + Num(n + 1 + i) + ", " +
                   Num(Spread(i, nc)) + ", 'N', " + Num(i) + ".5, " + date + ", 'new order')";
        });
    };
    // Both sides keep a second key on C_ID, so an INSERT costs each of them two keys. The engine
    // takes it as a clause of CREATE TABLE; SQLite gets it from a CREATE INDEX of its own, which
    // goes away with the table on DROP TABLE.
    const std::string create =
        "CREATE TABLE NEWORDERS (O_ID INTEGER PRIMARY KEY, C_ID INTEGER, STATUS CHAR(1), "
        "AMOUNT DOUBLE, ODATE DATE, NOTE VARCHAR(40)" +
        std::string(sqlite ? ")" : ", DUPLICATE (C_ID))");
    std::vector<std::string> setup_new{create};
    if (sqlite) {
        setup_new.push_back("CREATE INDEX NEWORDERS_C_ID ON NEWORDERS (C_ID)");
    }
    // Matches just the rows that `inserts` adds beyond n. In 14c the setup adds them and this
    // timed DELETE takes them out, which leaves ORDERS with the keys it had.
    const std::string remove = "DELETE FROM ORDERS WHERE O_ID > " + Num(n);

    // Entries are filled by position: id, what, work, setup, timed, cleanup. Where a range is cut,
    // `work` follows from its bounds: query 2 with n = 100,000 reads 33,333 to 34,332, which is n
    // / 100 = 1,000 rows. In query 13 the halves are 1..n/2 and n/4+1..3n/4, so n rows go in and
    // three quarters of n come out. Adding 0 to a column, as in query 8, makes it an expression
    // instead of a plain key column.
    std::vector<Query> queries{
        {"1",
         "point lookup by key, 10,000 statements",
         kLookups,
         {},
         ByKey(kLookups, "SELECT NOTE, AMOUNT FROM ORDERS WHERE O_ID = ", n),
         {}},
        {"2",
         "key range of 1%",
         n / 100,
         {},
         one("SELECT O_ID, AMOUNT FROM ORDERS WHERE O_ID BETWEEN " + Num(n / 3) + " AND " +
             Num(n / 3 + n / 100 - 1)),
         {}},
        {"3",
         "scan with a filter, COUNT(*)",
         n,
         {},
         one("SELECT COUNT(*) FROM ORDERS WHERE AMOUNT > 500 AND STATUS = 'A'"),
         {}},
        {"4a",
         "ORDER BY a column no key serves",
         n,
         {},
         one("SELECT O_ID, AMOUNT FROM ORDERS ORDER BY AMOUNT"),
         {}},
        {"4b",
         "ORDER BY the key, no WHERE",
         n,
         {},
         one("SELECT O_ID, AMOUNT FROM ORDERS ORDER BY O_ID"),
         {}},
        {"5a",
         "GROUP BY STATUS (5 groups): SUM, AVG, COUNT",
         n,
         {},
         one("SELECT STATUS, SUM(AMOUNT), AVG(AMOUNT), COUNT(*) FROM ORDERS GROUP BY STATUS"),
         {}},
        {"5b",
         "GROUP BY C_ID (N/10 groups): SUM, COUNT",
         n,
         {},
         one("SELECT C_ID, SUM(AMOUNT), COUNT(*) FROM ORDERS GROUP BY C_ID"),
         {}},
        {"6", "DISTINCT of a date column", n, {}, one("SELECT DISTINCT ODATE FROM ORDERS"), {}},
        {"7",
         "ORDERS joined to CUSTOMER on its key",
         n,
         {},
         one("SELECT o.O_ID, c.NAME FROM ORDERS o, CUSTOMER c WHERE c.C_ID = o.C_ID"),
         {}},
        {"8",
         "join on unkeyed expressions, 1,000 inner rows",
         n,
         {},
         one("SELECT COUNT(*) FROM ORDERS o, SEED s WHERE o.C_ID + 0 = s.SK + 0"),
         {}},
        {"9a",
         "IN list of 100 keys",
         100,
         {},
         one("SELECT O_ID, AMOUNT FROM ORDERS WHERE O_ID IN (" + in_list + ")"),
         {}},
        {"9b",
         "IN subquery on a key column",
         n / 10,
         {},
         one("SELECT COUNT(*) FROM ORDERS WHERE C_ID IN "
             "(SELECT C_ID FROM CUSTOMER WHERE REGION = 'EAST')"),
         {}},
        {"9c",
         "IN subquery of 100 rows on a non-key column",
         n,
         {},
         one("SELECT COUNT(*) FROM ORDERS WHERE AMOUNT IN "
             "(SELECT C_ID FROM CUSTOMER WHERE C_ID <= 100)"),
         {}},
        {"10",
         "correlated EXISTS on a key",
         nc,
         {},
         one("SELECT COUNT(*) FROM CUSTOMER c WHERE EXISTS "
             "(SELECT * FROM ORDERS o WHERE o.C_ID = c.C_ID AND o.STATUS = 'A')"),
         {}},
        {"11",
         "key = v OR other key = w, 1,000 statements",
         kOrLookups,
         {},
         Repeat(kOrLookups,
                [&](long i) {
                    // The second key uses i + 1, so the two sides of the OR are picked by
                    // different steps of the spread.
                    return "SELECT O_ID FROM ORDERS WHERE O_ID = " + Num(Spread(i, n)) +
                           " OR C_ID = " + Num(Spread(i + 1, nc));
                }),
         {}},
        {"12a",
         "LIKE 'NO%' on a key column",
         nc,
         {},
         one("SELECT COUNT(*) FROM CUSTOMER WHERE REGION LIKE 'NO%'"),
         {}},
        {"12b",
         "SUBSTRING(key, 1, 2) = 'NO'",
         nc,
         {},
         one("SELECT COUNT(*) FROM CUSTOMER WHERE SUBSTRING(REGION, 1, 2) = 'NO'"),
         {}},
        {"13",
         "UNION of two halves overlapping by half",
         n,
         {},
         one("SELECT O_ID FROM ORDERS WHERE O_ID <= " + Num(n / 2) +
             " UNION SELECT O_ID FROM ORDERS WHERE O_ID > " + Num(n / 4) +
             " AND O_ID <= " + Num(3 * n / 4)),
         {}},
    };
    // The tables double at each step, so the ratio of two neighbouring times shows how the cost
    // grows with the length of the chain.
    for (int tables : {4, 8, 16, 32}) {
        queries.push_back({"15/" + Num(tables),
                           "chain of " + Num(tables) + " tables: prepare and run",
                           0,
                           {},
                           one(Chain(tables)),
                           {}});
    }
    // Starts at 1 because OrPairs needs a pair to write a condition.
    for (int pairs : {1, 2, 4, 8}) {
        queries.push_back({"16/" + Num(pairs),
                           Num(pairs) + " ANDed (key OR key) pairs: prepare and run",
                           0,
                           {},
                           one(OrPairs(pairs)),
                           {}});
    }
    // Conditions on one table each of a join without usable keys: tested
    // where their table is read, 1,000 + 10 x 1,000 records are read; tested
    // after the whole nested loop, 1,000 + 1,000 x 1,000.
    queries.push_back({"17",
                       "unkeyed join, a condition on each table alone",
                       0,
                       {},
                       one("SELECT COUNT(*) FROM SEED a, SEED b WHERE a.SK + 0 < 10 AND "
                           "b.SK + 0 < 10"),
                       {}});
    // A non-key column of the inner table: its rows are read once into an
    // index by the column, not once per outer row.
    queries.push_back({"18",
                       "LEFT OUTER JOIN on a non-key column, 1,000 outer rows",
                       0,
                       {},
                       one("SELECT COUNT(*), SUM(o.AMOUNT) FROM SEED s LEFT OUTER JOIN ORDERS o "
                           "ON o.AMOUNT = s.SK"),
                       {}});
    // A text key (CODES.CODE, each order's note 'order n'): an equal text
    // is read by key for every form the comparison holds equal to it.
    std::string text_list;
    // Builds 'order 1', 'order 7920' and so on for n = 100,000. The texts differ from each other
    // as long as n is at least 1,000 and no multiple of 7919.
    for (long i = 0; i < kTextValues; ++i) {
        text_list += (i > 0 ? ", 'order " : "'order ") + Num(Spread(i, n)) + "'";
    }
    queries.push_back({"19a",
                       "IN list of 1,000 texts on a text key",
                       kTextValues,
                       {},
                       one("SELECT CODE, O_ID FROM CODES WHERE CODE IN (" + text_list + ")"),
                       {}});
    // The limit on O_ID sets the number of outer rows, so `work` holds when there are at least
    // 2,000 orders.
    queries.push_back({"19b",
                       "join of 2,000 rows on a text key",
                       kTextJoinRows,
                       {},
                       one("SELECT COUNT(*), SUM(c.O_ID) FROM ORDERS o, CODES c WHERE o.O_ID <= " +
                           Num(kTextJoinRows) + " AND c.CODE = o.NOTE"),
                       {}});
    queries.push_back({"19c",
                       "point lookup by a text key, 10,000 statements",
                       kLookups,
                       {},
                       Repeat(kLookups,
                              [&](long i) {
                                  // Takes the same spread of order numbers as query 1, so the two
                                  // differ in the table and in the kind of key, not in which
                                  // orders are asked for.
                                  return "SELECT O_ID FROM CODES WHERE CODE = 'order " +
                                         Num(Spread(i, n)) + "'";
                              }),
                       {}});
    // The changes come last: GnuCOBOL's handler has no record locks, so
    // an UPDATE or DELETE on its files is refused.
    std::vector<Query> changes{
        {"14a", "2,000 INSERTs into a new table", kChanges, setup_new, inserts("NEWORDERS"),
         one("DROP TABLE NEWORDERS")},
        {"14b",
         "2,000 UPDATEs of a non-key column by key",
         kChanges,
         {},
         {},
         {},
         [n](int run) {
             // Run 0 writes 'changed in run 1', run 1 writes 'changed in run 2', to the same 2,000
             // keys. This overwrites notes that query 19b joins on, and no cleanup restores them,
             // so 19b has to stand before this one.
             return ByKey(
                 kChanges,
                 "UPDATE ORDERS SET NOTE = 'changed in run " + Num(run + 1) + "' WHERE O_ID = ", n);
         }},
        {"14c",
         "DELETE of a key range of 2,000 rows",
         kChanges,
         inserts("ORDERS"),
         one(remove),
         {}},
    };
    // The same INSERTs with autocommit on and in one transaction.
    Query autocommitted{
        "14d",     "10,000 INSERTs into a new table, autocommit on", kTransactionInserts,
        setup_new, inserts("NEWORDERS", kTransactionInserts),        one("DROP TABLE NEWORDERS")};
    // Copied before the move below empties the original. 14d and 14e thus share setup, statements
    // and cleanup, and differ in the transaction flag alone.
    Query transaction = autocommitted;
    transaction.id = "14e";
    transaction.what = "10,000 INSERTs into a new table, one transaction";
    transaction.transaction = true;
    changes.push_back(std::move(autocommitted));
    changes.push_back(std::move(transaction));
    // Order entry: a text key's record changed, then looked up by others.
    // The changed codes lie in the upper half of the orders and the codes
    // looked up in the lower, so each run reads the rows the one before read.
    Query entry{"20", "order entry: an UPDATE, 10 text-key lookups (x100)", kOrderEntries, {}, {},
                {}};
    // n is captured by value because the function is kept in the Query and called after Queries
    // has returned.
    entry.timed_in_run = [n](int run) {
        std::vector<std::string> statements;
        for (long i = 0; i < kOrderEntries; ++i) {
            // Numbers go on from run to run: run 0 writes -1 to -100, run 1 writes -101 to -200,
            // so each UPDATE stores a new value. Being negative, they can't equal an order's
            // number. The code lies in n/2 + 1 and up.
            statements.push_back("UPDATE CODES SET O_ID = " + Num(-(run * kOrderEntries + i + 1)) +
                                 " WHERE CODE = 'order " + Num(n / 2 + Spread(i, n / 2)) + "'");
            for (long j = 0; j < kLookupsPerEntry; ++j) {
                // i * 10 + j counts from 0 to 999 over the run, so the lookups don't repeat a code
                // when n / 2 is at least 1,000 and no multiple of 7919.
                statements.push_back("SELECT O_ID FROM CODES WHERE CODE = 'order " +
                                     Num(Spread(i * kLookupsPerEntry + j, n / 2)) + "'");
            }
        }
        return statements;
    };
    changes.push_back(std::move(entry));
    Query first{"21", "a new connection's first text-key lookup", 1, {}, {}, {}};
    // Picked from the lower half, which query 20 leaves unchanged: with n = 100,000 it is 'order
    // 23758'.
    first.timed = one("SELECT O_ID FROM CODES WHERE CODE = 'order " + Num(Spread(3, n / 2)) + "'");
    first.reconnect = true;
    changes.push_back(std::move(first));
    // Appending keeps the order within `changes`, so the ids are not in number order: 14a to 14e,
    // 20 and 21 follow 19c.
    queries.insert(queries.end(), changes.begin(), changes.end());
    return queries;
}

}  // namespace ks::bench
