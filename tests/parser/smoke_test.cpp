/*
 * Runs a handful of requests, from plain selects to an empty text, through Parse and prints each
 * with its trees and messages to standard output. It states no expectations, so wrong trees or
 * messages do not fail it; a crash or an exception does.
 */
#include "tests/parser/parser_fixture.h"

namespace ks::test {
namespace {

TEST(ParserSmoke, Prints) {
    for (const char* sql : {"SELECT a, b FROM t WHERE a = 1 AND b IN (1,2) OR c LIKE 'x%'",
                            "SELECT a - b - c, 2 * 3 / 4, -5, -a FROM t",
                            "SELECT COUNT(a) FROM t", "INSERT INTO t VALUES (1+2)",
                            "CREATE TABLE x.y (a INTEGER PRIMARY KEY UNIQUE, b CHAR(10))",
                            "SELECT * FROM t; DELETE FROM t WHERE CURRENT OF c1",
                            "SELECT {fn UCASE(a)}, CASE WHEN a=1 THEN 'x' ELSE NULL END FROM {oj t1 LEFT OUTER JOIN t2 ON t1.a=t2.a}",
                            ""}) {
        Parsed p = Parse(sql);
        std::cout << sql << "\n";
        for (auto& t : p.trees) std::cout << "  T " << t << "\n";
        for (auto& m : p.messages) std::cout << "  M [" << m << "]\n";
    }
}

}  // namespace
}  // namespace ks::test
