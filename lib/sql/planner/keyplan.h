// Key plans: the key a table is read by for one alternative of its search
// list, segment by segment, and the dependencies between the tables of a
// join. Made once per statement, at its first execution, in the statement's
// heap; the row fetcher's fields start afresh with every read.
#pragma once

#include "lib/sql/planner/accesspredicate.h"

struct DMKEYVALUECANDIDATES_S {
    KSLIST accesspredicatelist;            // DMACCESSPREDICATE_S*, in the order they are tried
    DMACCESSPREDICATE_S* accesspredicate;  // the one in use (row fetcher)
};

struct DMKEYPLAN_S {
    int ikey;                       // key number from 1
    int unique;                     // 1: the key is unique
    int non_value_percentage;       // leading key bytes no predicate covers, in percent
    int value_percentage;           // key bytes predicates cover, in percent
    DBCLEN length;                  // covered bytes
    long cardinality;               // smallest cardinality among the components reached
    KSLIST keyvaluecandidateslist;  // DMKEYVALUECANDIDATES_S*, one per key segment
    KSLIST predicatelist;           // DMACCESSPREDICATE_S* that start at a segment
    KSLIST filterlist;              // DMACCESSPREDICATE_S* whose dependencies are met
    DMKEYVALUECANDIDATES_S* currentkeyvaluecandidates;  // row fetcher
    // 1: the query reads no column of the table outside this key, so the
    // key's entries are read without their records (keys/keyonly.cpp).
    int keyonly;
    // 1: no record this plan reads is read by the table's plans before it
    // (the half from 0 up of a range read in two halves), as its own key
    // tests tell.
    int disjoint;
    // Row fetcher, learned at the plan's first record: 1 when every filter
    // stands for a term the plan's reading guarantees, 2 when one does not,
    // 0 not yet known.
    int filtersheld;
};

// A dependency: `first` must be read before `second` gets its key values.
struct DEPPAIR {
    DMBASETABLE_S* first;
    DMBASETABLE_S* second;
    int ikey;        // key of `second`
    int icondition;  // alternative of `second`'s search list, from 1
    int ipredicate;  // predicate in that alternative, from 1
};
