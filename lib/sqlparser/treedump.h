// A canonical text form of a parse tree, one line, for tests, the debug log
// and the fuzz target: every field a parser sets is shown.
//
// Shapes (parts in [] only when set):
//   statements  (select QUERY [(for-update [COLS])] [(union [all] QUERY)...] [(order ...)])
//               (insert TABLE [(columns C...)] (values V...) | QUERY)
//               (update TABLE (set (C EXPR|NULL)...) [(where COND) | (current-of CUR)])
//               (delete TABLE [(where COND) | (current-of CUR)])
//               (create-table TABLE ELEMENT...)   (drop-table TABLE)
//   query       (query [distinct] (select *|ITEM...) (from REF...) [(where C)]
//               [(group COL...)] [(having C)] [(order KEY...)])
//   names       tables CAT.SCH.NAME with empty parts left out at the front
//               (T, S.T, C..T); columns likewise (C, T.C, CAT..T.C)
//   expressions (+ a b) (- a b) (* a b) (/ a b) (neg a) ?N NULL USER
//               (int 5) (double 2.5) (char 'x') (binary A0) (date 2001-02-03)
//               (time 10:11:12) (timestamp 2001-02-03 10:11:12.000000000)
//               (fn CODE ARG...) (avg|count|max|min|sum [distinct] ARG|*)
//               (type N) (interval N) (nullif a b) (coalesce a...)
//               (case [OPERAND] (when W R)... [(else R)])
//   conditions  (or a b) (and a b) (not a); predicates carry "@pos":
//               (=@0 a b) (<>@0 a (query ...)) ([not-]between@0 a lo hi)
//               ([not-]in@0 a (V...)|(query)) ([not-]like@0 a pattern 'esc')
//               (is-[not-]null@0 a) (= all|any@0 a (query)) (exists@0 (query))
#pragma once

#include <string>

#include "lib/sqlparser/parsetree.h"

namespace ks::sql {

std::string DumpParseTree(const SQL_PARSE_TREE_S* tree);

}  // namespace ks::sql
