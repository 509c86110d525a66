// The access planner's decisions on synthetic tables: reading order of
// joins, the key plan of each table, and that planning always ends.
#include <algorithm>

#include "lib/sql/planner/keys/accessplanner.h"
#include "tests/planner/synthetic.h"

namespace ks::test {
namespace {

constexpr int kEq = DM_REL_EQ;
constexpr DMBASETABLE_S* kNoTable = nullptr;

// K, X and Y of 4 bytes each; key 1 over K.
DMBASETABLE_S* Keyed(Synthetic& s, const char* name, std::int32_t cardinality = 1) {
    return s.Table(name, {{"K", 0, 4}, {"X", 4, 4}, {"Y", 8, 4}}, {{{{0, 4, cardinality}}}});
}

TEST(AccessPlanner, DependentTableIsReadAfterItsSource) {
    Synthetic s;
    DMBASETABLE_S* a = Keyed(s, "A");
    DMBASETABLE_S* b = Keyed(s, "B");
    // WHERE B.K = A.X: B's key value comes from A's row.
    s.Alternative(b, {s.Predicate(b, "K", kEq, {a})});
    s.Alternative(a, {s.Predicate(a, "X", kEq, {b})});
    DMQUERYPLAN_S* plan = s.Query({{DM_GROUP_PLAIN, {b, a}}});
    EXPECT_EQ(s.Plan(plan), DBC_SUCCESS);
    EXPECT_EQ(DumpOrder(plan), "A B");
    EXPECT_EQ(AccessOf(plan, "B"), "key=1 card=1 nv=0 v=100 len=4 [K=<-A]");
    EXPECT_EQ(AccessOf(plan, "A"), "sequential");
}

struct Direction {
    const char* name;
    int extra_a;  // 0 none, 1 a constant on A's key, 2 on its first component only
    const char* order;
};

TEST(AccessPlanner, EqualChainsPreferTheBetterFirstTable) {
    // A.K = B.X AND B.K = A.Y: both chains are two tables long.
    for (const Direction& d : {Direction{"no table filtered: the earlier chain", 0, "B A"},
                               Direction{"only A filtered", 1, "A B"}}) {
        SCOPED_TRACE(d.name);
        Synthetic s;
        DMBASETABLE_S* a = Keyed(s, "A");
        DMBASETABLE_S* b = Keyed(s, "B");
        if (d.extra_a == 1) {
            s.Alternative(a, {s.Predicate(a, "K", kEq, {b}), s.Predicate(a, "K", kEq)});
        } else {
            s.Alternative(a, {s.Predicate(a, "K", kEq, {b})});
        }
        s.Alternative(b, {s.Predicate(b, "K", kEq, {a})});
        DMQUERYPLAN_S* plan = s.Query({{DM_GROUP_PLAIN, {a, b}}});
        s.Plan(plan);
        EXPECT_EQ(DumpOrder(plan), d.order);
    }
}

TEST(AccessPlanner, BothFilteredPreferValuePercentageThenLength) {
    // A: key 1 over (K, X), key 2 over Y; B: key 1 over K, key 2 over Y.
    // Each table's Y comes from the other's row; both chains are two long
    // and both first tables are restricted by constants.
    struct Case {
        const char* name;
        bool a_covers_x;  // A's key 1 fully covered (8 bytes) or half (4)
        bool b_first;     // FROM B, A: the chain led by A comes first
        const char* order;
    };
    const Case cases[] = {
        // A covers 50 %, B 100 %: B leads although A's chain came first.
        {"value percentage", false, true, "B A"},
        // Both cover 100 %: A's 8 bytes beat B's 4 although B's chain came first.
        {"covered length", true, false, "A B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Synthetic s;
        DMBASETABLE_S* a =
            s.Table("A", {{"K", 0, 4}, {"X", 4, 4}, {"Y", 8, 4}}, {{{{0, 4}, {4, 4}}}, {{{8, 4}}}});
        DMBASETABLE_S* b =
            s.Table("B", {{"K", 0, 4}, {"X", 4, 4}, {"Y", 8, 4}}, {{{{0, 4}}}, {{{8, 4}}}});
        if (c.a_covers_x) {
            s.Alternative(a, {s.Predicate(a, "K", kEq), s.Predicate(a, "X", kEq),
                              s.Predicate(a, "Y", kEq, {b})});
        } else {
            s.Alternative(a, {s.Predicate(a, "K", kEq), s.Predicate(a, "Y", kEq, {b})});
        }
        s.Alternative(b, {s.Predicate(b, "K", kEq), s.Predicate(b, "Y", kEq, {a})});
        DMQUERYPLAN_S* plan =
            c.b_first ? s.Query({{DM_GROUP_PLAIN, {b, a}}}) : s.Query({{DM_GROUP_PLAIN, {a, b}}});
        s.Plan(plan);
        EXPECT_EQ(DumpOrder(plan), c.order);
    }
}

struct KeyCase {
    const char* name;
    const char* access;
};

TEST(AccessPlanner, KeyPlans) {
    Synthetic s;
    // Two components: C1 (2 bytes, 10 rows a value), C2 (4 bytes, 3 rows).
    auto gapped = [&] {
        return s.Table("G", {{"C1", 0, 2}, {"C2", 2, 4}, {"V", 6, 4}}, {{{{0, 2, 10}, {2, 4, 3}}}});
    };
    auto twokeys = [&] {
        return s.Table("T", {{"P", 0, 4}, {"Q", 4, 4}, {"R", 8, 4, false}},
                       {{{{0, 4, 100}}}, {{{4, 4, 2}}, false}, {{{8, 4, 1}}}});
    };
    auto single = [&](DMBASETABLE_S* t) { return s.Query({{DM_GROUP_PLAIN, {t}}}); };

    DMBASETABLE_S* g = gapped();
    s.Alternative(g, {s.Predicate(g, "C2", kEq)});
    DMQUERYPLAN_S* p = single(g);
    s.Plan(p);
    EXPECT_EQ(AccessOf(p, "G"), "key=1 card=3 nv=33 v=66 len=4 [gap2 | C2=]");

    // The smaller cardinality wins.
    DMBASETABLE_S* t = twokeys();
    s.Alternative(t, {s.Predicate(t, "P", kEq), s.Predicate(t, "Q", kEq)});
    p = single(t);
    s.Plan(p);
    EXPECT_EQ(AccessOf(p, "T"), "key=2 card=2 nv=0 v=100 len=4 [Q=]");

    // P = 5 OR V = 7 with V in no key: the second alternative has no plan,
    // so the table is read sequentially.
    DMBASETABLE_S* g2 = gapped();
    s.Alternative(g2, {s.Predicate(g2, "C1", kEq)});
    s.Alternative(g2, {s.Predicate(g2, "V", kEq)});
    p = single(g2);
    s.Plan(p);
    EXPECT_EQ(AccessOf(p, "G"), "sequential");

    // A table opened "Sequential" gets no access list.
    DMBASETABLE_S* t2 = twokeys();
    char sequential[] = "Sequential";
    t2->access = sequential;
    s.Alternative(t2, {s.Predicate(t2, "P", kEq)});
    p = single(t2);
    s.Plan(p);
    EXPECT_EQ(AccessOf(p, "T"), "sequential");
}

// Predicates on the same bytes: = first, a single value before a list,
// a shorter list before a longer one; a range keeps its lower bounds first.
TEST(AccessPlanner, BestPredicateOfASegment) {
    struct Case {
        const char* name;
        const char* access;
    };
    Synthetic s;
    std::vector<std::pair<std::string, std::string>> results;
    auto plan = [&](std::vector<DMACCESSPREDICATE_S*> (*make)(Synthetic&, DMBASETABLE_S*)) {
        DMBASETABLE_S* t = Keyed(s, "A");
        s.Alternative(t, make(s, t));
        DMQUERYPLAN_S* q = s.Query({{DM_GROUP_PLAIN, {t}}});
        s.Plan(q);
        return AccessOf(q, "A");
    };
    EXPECT_EQ(plan([](Synthetic& synthetic, DMBASETABLE_S* t) {
                  return std::vector<DMACCESSPREDICATE_S*>{synthetic.Predicate(t, "K", DM_REL_GT),
                                                           synthetic.Predicate(t, "K", kEq)};
              }),
              "key=1 card=1 nv=0 v=100 len=4 [K=]");
    EXPECT_EQ(plan([](Synthetic& synthetic, DMBASETABLE_S* t) {
                  return std::vector<DMACCESSPREDICATE_S*>{
                      synthetic.Predicate(t, "K", kEq, {}, DM_PREDICATE_LIST, 3),
                      synthetic.Predicate(t, "K", kEq, {}, DM_PREDICATE_LIST, 2)};
              }),
              "key=1 card=1 nv=0 v=100 len=4 [K IN[2]]");
    EXPECT_EQ(plan([](Synthetic& synthetic, DMBASETABLE_S* t) {
                  return std::vector<DMACCESSPREDICATE_S*>{
                      synthetic.Predicate(t, "K", kEq, {}, DM_PREDICATE_LIST, 2),
                      synthetic.Predicate(t, "K", kEq)};
              }),
              "key=1 card=1 nv=0 v=100 len=4 [K=]");
    EXPECT_EQ(plan([](Synthetic& synthetic, DMBASETABLE_S* t) {
                  return std::vector<DMACCESSPREDICATE_S*>{synthetic.Predicate(t, "K", DM_REL_LT),
                                                           synthetic.Predicate(t, "K", DM_REL_GE),
                                                           synthetic.Predicate(t, "K", DM_REL_LE)};
              }),
              "key=1 card=1 nv=0 v=100 len=4 [K>=,K<,K<=]");
}

// The choice among predicates on the same bytes, step by step: the index
// of the one chosen, the first being the one picked for the offset.
TEST(AccessPlanner, BestColumnAccessPredicateOfTheSameBytes) {
    constexpr int kValue = DM_PREDICATE_VALUE;
    constexpr int kList = DM_PREDICATE_LIST;
    constexpr int kSubquery = DM_PREDICATE_SUBQUERY;
    struct Shape {
        int relation;
        int type = DM_PREDICATE_VALUE;
        int values = 1;
    };
    struct Case {
        const char* name;
        std::vector<Shape> predicates;
        std::size_t chosen;
    };
    const Case cases[] = {
        {"= beats a range", {{DM_REL_GT}, {kEq}}, 1},
        {"= beats no relation", {{DM_REL_GENERIC}, {kEq}}, 1},
        {"a value beats a list", {{kEq, kList, 2}, {kEq, kValue}}, 1},
        {"a list beats a subquery", {{kEq, kSubquery}, {kEq, kList, 5}}, 1},
        {"a value beats a subquery", {{kEq, kValue}, {kEq, kSubquery}}, 0},
        {"a shorter list", {{kEq, kList, 3}, {kEq, kList, 2}}, 1},
        {"equal lists: the earlier", {{kEq, kList, 2}, {kEq, kList, 2}}, 0},
        {"a lower bound beats an upper one", {{DM_REL_LT}, {DM_REL_GE}, {DM_REL_LE}}, 1},
        {"a lower bound beats no relation", {{DM_REL_GENERIC}, {DM_REL_GT}}, 1},
        {"two lower bounds: the earlier", {{DM_REL_GT}, {DM_REL_GE}}, 0},
        {"two upper bounds: the earlier", {{DM_REL_LE}, {DM_REL_LT}}, 0},
        {"an upper bound and none: the earlier", {{DM_REL_GENERIC}, {DM_REL_LT}}, 0},
        {"= is never replaced by a range", {{kEq, kSubquery}, {DM_REL_GE}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Synthetic s;
        DMBASETABLE_S* t = Keyed(s, "A");
        std::vector<DMACCESSPREDICATE_S*> predicates;
        for (const Shape& shape : c.predicates) {
            predicates.push_back(s.Predicate(t, "K", shape.relation, {}, shape.type, shape.values));
        }
        EXPECT_EQ(sql::planner::GetBestColumnAccessPredicate(predicates, predicates.front()),
                  predicates[c.chosen]);
    }
}

// The values a chain's first table is judged by: the mean value percentage
// and covered length of its key plans, and whether each starts with a
// predicate rather than a gap.
TEST(AccessPlanner, AverageKeyPlanValuesAndFirstFiltered) {
    struct Case {
        const char* name;
        std::vector<std::vector<const char*>> alternatives;  // columns compared by =
        int value;
        DBCLEN length;
        bool filtered;
    };
    const Case cases[] = {
        {"one plan over half the key", {{"K"}}, 50, 4, true},
        {"the whole key", {{"K", "X"}}, 100, 8, true},
        {"two alternatives, means", {{"K"}, {"Y"}}, 75, 4, true},
        {"a leading gap", {{"X"}}, 50, 4, false},
        {"one alternative starting with a gap", {{"K"}, {"X"}}, 50, 4, false},
        {"no key plan", {{"Z"}}, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Synthetic s;
        // Key 1 over (K, X), key 2 over Y; Z in no key.
        DMBASETABLE_S* t = s.Table("A", {{"K", 0, 4}, {"X", 4, 4}, {"Y", 8, 4}, {"Z", 12, 4}},
                                   {{{{0, 4}, {4, 4}}}, {{{8, 4}}}});
        for (const std::vector<const char*>& columns : c.alternatives) {
            std::vector<DMACCESSPREDICATE_S*> predicates;
            for (const char* column : columns) {
                predicates.push_back(s.Predicate(t, column, kEq));
            }
            s.Alternative(t, predicates);
        }
        DMQUERYPLAN_S* q = s.Query({{DM_GROUP_PLAIN, {t}}});
        ASSERT_EQ(s.Plan(q), DBC_SUCCESS);
        const std::vector<DMKEYPLAN_S*> plans = Items<DMKEYPLAN_S>(q->table->table.base.accesslist);
        const sql::planner::KeyPlanAverages averages = sql::planner::GetAverageKeyPlanValues(plans);
        EXPECT_EQ(averages.value, c.value);
        EXPECT_EQ(averages.length, c.length);
        EXPECT_EQ(sql::planner::IsFirstFiltered(plans), c.filtered);
    }
}

// A range uses a key only where the key's bytes sort as the values do;
// an equality always may.
TEST(AccessPlanner, RangeNeedsValueOrderedKeyBytes) {
    struct Case {
        bool indexsort;
        int relation;
        const char* access;
    };
    const Case cases[] = {
        {false, DM_REL_GT, "sequential"},
        {false, DM_REL_LE, "sequential"},
        {false, kEq, "key=1 card=1 nv=0 v=100 len=4 [K=]"},
        {true, DM_REL_GT, "key=1 card=1 nv=0 v=100 len=4 [K>]"},
    };
    for (const Case& c : cases) {
        Synthetic s;
        DMBASETABLE_S* t = s.Table("A", {{"K", 0, 4, c.indexsort}}, {{{{0, 4}}}});
        s.Alternative(t, {s.Predicate(t, "K", c.relation)});
        DMQUERYPLAN_S* q = s.Query({{DM_GROUP_PLAIN, {t}}});
        s.Plan(q);
        EXPECT_EQ(AccessOf(q, "A"), c.access) << c.indexsort << " " << c.relation;
    }
}

// Reading by the key that delivers the ORDER BY: no other key, and no list
// of values or second alternative that would break the order.
TEST(AccessPlanner, OrderKeyKeepsItsOrder) {
    Synthetic s;
    auto table = [&] {
        return s.Table("T", {{"P", 0, 4}, {"Q", 4, 4}}, {{{{0, 4, 100}}}, {{{4, 4, 1}}}});
    };
    DMBASETABLE_S* t = table();
    s.Alternative(t, {s.Predicate(t, "P", DM_REL_GT), s.Predicate(t, "Q", kEq)});
    DMQUERYPLAN_S* q = s.Query({{DM_GROUP_PLAIN, {t}}}, 1);
    s.Plan(q);
    EXPECT_EQ(AccessOf(q, "T"), "key=1 card=100 nv=0 v=100 len=4 [P>]");
    DMBASETABLE_S* listed = table();
    s.Alternative(listed, {s.Predicate(listed, "P", kEq, {}, DM_PREDICATE_LIST, 2)});
    q = s.Query({{DM_GROUP_PLAIN, {listed}}}, 1);
    s.Plan(q);
    EXPECT_EQ(AccessOf(q, "T"), "sequential");
    DMBASETABLE_S* ored = table();
    s.Alternative(ored, {s.Predicate(ored, "P", kEq)});
    s.Alternative(ored, {s.Predicate(ored, "P", kEq)});
    q = s.Query({{DM_GROUP_PLAIN, {ored}}}, 1);
    s.Plan(q);
    EXPECT_EQ(AccessOf(q, "T"), "sequential");
}

TEST(AccessPlanner, OuterJoinedTableKnowsThePreservedSide) {
    Synthetic s;
    DMBASETABLE_S* a = Keyed(s, "A");
    DMBASETABLE_S* b = Keyed(s, "B");
    s.Alternative(b, {s.Predicate(b, "K", kEq, {a})});
    DMQUERYPLAN_S* plan = s.Query({{DM_GROUP_PLAIN, {a}}, {DM_JOIN_LEFT, {b}}});
    s.Plan(plan);
    EXPECT_EQ(DumpOrder(plan), "A outer1(B)");
    EXPECT_EQ(AccessOf(plan, "B"), "key=1 card=1 nv=0 v=100 len=4 [K=<-A]");
}

// A pass that places no table ends the loop; the rest follow in FROM order.
TEST(AccessPlanner, OrderLoopEndsWithoutProgress) {
    Synthetic s;
    DMBASETABLE_S* q = Keyed(s, "Q");
    DMBASETABLE_S* z = Keyed(s, "Z");
    DMBASETABLE_S* p = Keyed(s, "P");
    // Q's key value needs both Z and P.
    s.Alternative(q, {s.Predicate(q, "K", kEq, {z, p})});
    DMQUERYPLAN_S* plan = s.Query({{DM_GROUP_PLAIN, {q, z, p}}});
    EXPECT_EQ(s.Plan(plan), DBC_SUCCESS);
    EXPECT_EQ(DumpOrder(plan), "Z Q P");
}

// The chains' list steps: duplicates dropped with the first kept, a copy
// extended apart from its source, tables appended once and only where
// admitted.
TEST(AccessPlanner, ChainListSteps) {
    Synthetic s;
    DMBASETABLE_S* a = Keyed(s, "A");
    DMBASETABLE_S* b = Keyed(s, "B");
    DMBASETABLE_S* c = Keyed(s, "C");
    using sql::planner::TableList;
    struct Dedup {
        const char* name;
        std::vector<TableList> lists;
        std::vector<TableList> kept;
    };
    const Dedup dedups[] = {
        {"none", {}, {}},
        {"no duplicate", {{a, b}, {b, a}, {a}}, {{a, b}, {b, a}, {a}}},
        {"equal lists", {{a, b}, {a, b}}, {{a, b}}},
        {"first kept, order stays", {{c}, {a, b}, {c}, {b}, {a, b}}, {{c}, {a, b}, {b}}},
        {"a prefix is another list", {{a}, {a, b}, {a}}, {{a}, {a, b}}},
    };
    for (const Dedup& d : dedups) {
        SCOPED_TRACE(d.name);
        std::vector<TableList> lists = d.lists;
        sql::planner::RemoveDuplicateTableLists(lists);
        EXPECT_EQ(lists, d.kept);
    }

    const TableList source{a, b};
    TableList copy = sql::planner::CopyList(source);
    copy.push_back(c);
    EXPECT_EQ(source, (TableList{a, b}));
    EXPECT_EQ(copy, (TableList{a, b, c}));

    struct Distinct {
        const char* name;
        TableList target;
        TableList source;
        const DMBASETABLE_S* refused;  // the table `admit` turns away
        TableList result;
        bool appended;
    };
    const Distinct distincts[] = {
        {"into an empty list", {}, {a, b}, nullptr, {a, b}, true},
        {"held ones skipped", {b}, {a, b, c}, nullptr, {b, a, c}, true},
        {"repeated in the source", {}, {a, a, b, a}, nullptr, {a, b}, true},
        {"all held", {a, b}, {b, a}, nullptr, {a, b}, false},
        {"refused ones skipped", {}, {a, b, c}, b, {a, c}, true},
        {"only a refused one new", {a}, {a, b}, b, {a}, false},
        {"empty source", {c}, {}, nullptr, {c}, false},
    };
    for (const Distinct& d : distincts) {
        SCOPED_TRACE(d.name);
        TableList target = d.target;
        const bool appended = sql::planner::CopyListDistinct(
            target, d.source, [&](const DMBASETABLE_S* t) { return t != d.refused; });
        EXPECT_EQ(target, d.result);
        EXPECT_EQ(appended, d.appended);
    }
}

// select5's shape: each table's key from the one before, given in reverse.
TEST(AccessPlanner, LongChainIsOrderedAndEnds) {
    Synthetic s;
    std::vector<DMBASETABLE_S*> tables;
    std::vector<std::string> names;
    for (int i = 0; i < 64; ++i) {
        names.push_back("T" + std::to_string(i + 1));
    }
    for (int i = 0; i < 64; ++i) {
        tables.push_back(Keyed(s, names[static_cast<std::size_t>(i)].c_str()));
        if (i > 0) {
            DMBASETABLE_S* t = tables.back();
            DMBASETABLE_S* before = tables[static_cast<std::size_t>(i - 1)];
            s.Alternative(t, {s.Predicate(t, "K", kEq, {before})});
        }
    }
    tables.front()->searchlist = nullptr;
    s.Alternative(tables.front(), {});
    std::vector<DMBASETABLE_S*> reversed(tables.rbegin(), tables.rend());
    DMQUERYPLAN_S* plan = s.Query({{DM_GROUP_PLAIN, reversed}});
    EXPECT_EQ(s.Plan(plan), DBC_SUCCESS);
    std::string expected;
    for (const std::string& name : names) {
        expected += (expected.empty() ? "" : " ") + name;
    }
    EXPECT_EQ(DumpOrder(plan), expected);
    (void)kNoTable;
}

// Each table's key from its neighbour on either side and one table's key
// from a constant (a chain of equal key columns, as a join of one table
// under many names writes it): the filtered table leads, and of its two
// chains that reach every table the one made first goes first (made from
// the first table in FROM order that takes a key value from it).
TEST(AccessPlanner, TwoWayChainIsLedByTheFilteredTable) {
    struct Shape {
        const char* name;
        int tables;
        int filtered;   // the table with the constant, from 0
        bool reversed;  // FROM lists the tables last to first
        const char* order;
    };
    const Shape shapes[] = {
        {"four, the first filtered", 4, 0, false, "T1 T2 T3 T4"},
        {"four, the first filtered, given in reverse", 4, 0, true, "T1 T2 T3 T4"},
        {"four, the last filtered", 4, 3, false, "T4 T3 T2 T1"},
        {"five, the middle filtered", 5, 2, false, "T3 T2 T1 T4 T5"},
        {"five, the middle filtered, given in reverse", 5, 2, true, "T3 T4 T5 T2 T1"},
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        Synthetic s;
        std::vector<DMBASETABLE_S*> tables;
        for (int i = 0; i < shape.tables; ++i) {
            tables.push_back(Keyed(s, ("T" + std::to_string(i + 1)).c_str()));
        }
        for (int i = 0; i < shape.tables; ++i) {
            std::vector<DMACCESSPREDICATE_S*> predicates;
            if (i == shape.filtered) {
                predicates.push_back(s.Predicate(tables[i], "K", kEq));
            }
            if (i > 0) {
                predicates.push_back(s.Predicate(tables[i], "K", kEq, {tables[i - 1]}));
            }
            if (i + 1 < shape.tables) {
                predicates.push_back(s.Predicate(tables[i], "K", kEq, {tables[i + 1]}));
            }
            s.Alternative(tables[i], predicates);
        }
        if (shape.reversed) {
            std::reverse(tables.begin(), tables.end());
        }
        DMQUERYPLAN_S* plan = s.Query({{DM_GROUP_PLAIN, tables}});
        EXPECT_EQ(s.Plan(plan), DBC_SUCCESS);
        EXPECT_EQ(DumpOrder(plan), shape.order);
    }
}

// The bench's longest chain: 32 tables both ways, the first filtered.
TEST(AccessPlanner, LongTwoWayChainIsOrdered) {
    Synthetic s;
    std::vector<DMBASETABLE_S*> tables;
    std::string expected;
    for (int i = 0; i < 32; ++i) {
        const std::string name = "T" + std::to_string(i + 1);
        tables.push_back(Keyed(s, name.c_str()));
        expected += (i > 0 ? " " : "") + name;
    }
    for (std::size_t i = 0; i < tables.size(); ++i) {
        std::vector<DMACCESSPREDICATE_S*> predicates;
        if (i == 0) {
            predicates.push_back(s.Predicate(tables[i], "K", kEq));
        } else {
            predicates.push_back(s.Predicate(tables[i], "K", kEq, {tables[i - 1]}));
        }
        if (i + 1 < tables.size()) {
            predicates.push_back(s.Predicate(tables[i], "K", kEq, {tables[i + 1]}));
        }
        s.Alternative(tables[i], predicates);
    }
    DMQUERYPLAN_S* plan = s.Query({{DM_GROUP_PLAIN, tables}});
    EXPECT_EQ(s.Plan(plan), DBC_SUCCESS);
    EXPECT_EQ(DumpOrder(plan), expected);
}

}  // namespace
}  // namespace ks::test
