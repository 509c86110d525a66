// Reading a base table through one key plan: the key value built in the
// record buffer component by component, the file started on it, the records
// read while the key stays in range, whole prefix groups skipped with one
// start, and every combination of listed values tried once.
//
// A KeyScan is made for each call; what must last between calls lives in
// the key plan (the component positioned next, the predicate chosen for
// each component) and in the run unit (each predicate's current value and
// the values of its list already used).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lib/datasrc/tables/dstable.h"
#include "lib/dbc/messages/types.h"
#include "lib/sql/machine/machine.h"
#include "lib/sql/planner/planner.h"

namespace ks::sql::execution {

struct PredicateState;

// The components of a key plan in key order. A KeyScan is made for every
// read, so the usual few are held inline and only longer keys allocate.
class KeyComponents {
  public:
    explicit KeyComponents(KSLIST list);
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    DMKEYVALUECANDIDATES_S* operator[](std::size_t i) const { return data()[i]; }
    DMKEYVALUECANDIDATES_S* front() const { return data()[0]; }
    DMKEYVALUECANDIDATES_S* const* begin() const { return data(); }
    DMKEYVALUECANDIDATES_S* const* end() const { return data() + size_; }

  private:
    static constexpr std::size_t kInline = 4;
    DMKEYVALUECANDIDATES_S* const* data() const {
        return size_ <= kInline ? inline_.data() : more_.data();
    }
    std::array<DMKEYVALUECANDIDATES_S*, kInline> inline_{};
    std::vector<DMKEYVALUECANDIDATES_S*> more_;
    std::size_t size_ = 0;
};

// The type of the first access predicate of a key component: what its
// values come from (DM_PREDICATE_*); a single value where it has none.
int GetCandidatesType(const DMKEYVALUECANDIDATES_S* candidate);

// Where the combinations of listed values stand after an advance.
enum ValueState { VALUE_STATE_AT_END = 0, VALUE_STATE_NEXT = 1, VALUE_STATE_RESTARTED = 2 };

class KeyScan {
  public:
    KeyScan(DBCHANDLE queue, PRUNUNIT unit, DBCHANDLE table, const DSTABLE_S* definition,
            DMKEYPLAN_S* plan);

    std::size_t size() const { return candidates_.size(); }
    // Whether the plan's reading has begun (a component is current).
    bool Started() const { return plan_->currentkeyvaluecandidates != nullptr; }
    void SetStarted(bool started);

    // The first record of the plan for the current listed values, and the
    // next one: 0 a record, 100 none left, else the error or 2.
    DBCRETURN First() {
        unreachable_ = false;
        at_end_ = false;
        return FirstPosition(0, 0);
    }
    DBCRETURN Next() { return NextPosition(0, 0); }
    // For a caller that only counts the records: the records after the one
    // read last that hold the same values of the key's equal components are
    // read and added to `*passed` instead of being handed out.
    void CountPassed(std::int64_t* passed) { passed_ = passed; }

    // Chooses each component's predicate and starts every list with its
    // first value; false on an error or an empty list.
    bool ResetPredicateValues();
    // Moves to the next combination of listed values; false when none is left.
    bool MorePredicateValues();

  private:
    // --- positioning (keyranges.cpp) ---
    enum class Kind { kEqual, kRange, kSequential, kNone };
    static Kind KindOf(int relation);
    // Registers and answers 100.
    DBCRETURN NoData();
    DBCRETURN FirstPosition(std::size_t c, DBCLEN length);
    DBCRETURN NextPosition(std::size_t c, DBCLEN length);
    // The First or the Next variants, by the relation of component `c`.
    using Variant = DBCRETURN (KeyScan::*)(std::size_t, DBCLEN);
    struct Variants {
        Variant equal, greater, greater_equal, sequential, forms;
    };
    DBCRETURN Position(std::size_t c, DBCLEN length, const Variants& variants);
    // The variants by the relation of the component `c` starts with: equal
    // values, a lower bound (">" or ">="; an upper bound starts at the
    // beginning of the key and is read as ">="), or none (sequential).
    DBCRETURN FirstEqualPosition(std::size_t c, DBCLEN length);
    DBCRETURN FirstGreaterEqualPosition(std::size_t c, DBCLEN length) {
        return FirstRange(c, length);
    }
    DBCRETURN FirstGreaterPosition(std::size_t c, DBCLEN length) { return FirstRange(c, length); }
    DBCRETURN FirstSequentialPosition(std::size_t c, DBCLEN length);
    DBCRETURN NextEqualPosition(std::size_t c, DBCLEN length);
    DBCRETURN NextGreaterEqualPosition(std::size_t c, DBCLEN length) {
        return NextRange(c, length);
    }
    DBCRETURN NextGreaterPosition(std::size_t c, DBCLEN length) { return NextRange(c, length); }
    DBCRETURN NextSequentialPosition(std::size_t c, DBCLEN length) { return NextRange(c, length); }
    // What the range and sequential variants share: the start on the bound
    // the component's chosen predicate gives (none for sequential), and the
    // reading on while the record stays in range.
    DBCRETURN FirstRange(std::size_t c, DBCLEN length);
    // Whether component `c` reads the half below 0 of a key that sorts
    // negative values last from a lower bound at or above 0: nothing.
    bool EmptyNegativeHalf(std::size_t c);
    DBCRETURN NextRange(std::size_t c, DBCLEN length);
    // The record read against the key with the wanted values of the run
    // [c, last], over its first `prefix` bytes in the key's order: -1 the
    // record lies below them, 0 equal, 1 above (also where no value can be
    // put); the values are left in the record buffer.
    int EvaluateKeyValues(std::size_t c, std::size_t last, DBCLEN prefix);
    // Enters the components after the run [c, last] on the record read,
    // skipping each prefix group of `length` bytes in which that fails.
    DBCRETURN EnterGroups(std::size_t c, std::size_t last, DBCLEN length, bool skip);
    // Moves behind the `length`-byte prefix group of the current record
    // unless the record has already left the previous one.
    DBCRETURN SkipGroup(DBCLEN length, bool moved);
    // Whether the record read satisfies the components up to `last`.
    bool VerifyKeyValues(std::size_t first, std::size_t last);
    enum class Verdict { kOutside, kBelow, kInside };
    // `held`: a predicate the record is known to satisfy, not tested.
    Verdict Classify(std::size_t first, std::size_t last,
                     const DMACCESSPREDICATE_S* held = nullptr);
    bool VerifyEnclosing(std::size_t first);
    DBCRETURN Fetch(int orientation, DBCLEN length, int relation);
    // The code of the read just made, noting whether it left a record and
    // whether a read on (`reading_on`) found the key's end.
    DBCRETURN Fetched(bool reading_on);
    // The next record whose values of the equal run [0, last] differ from
    // the current record's, the ones between counted into `passed_`, where
    // every test of the run on a record depends on those values alone; else
    // the next record. Where the file ended at the run's last record without
    // reading past it (`run_ended`), that record is current and counted.
    DBCRETURN FetchNextOther(std::size_t last, bool& run_ended);
    // The columns whose values decide the tests of the run [0, last]: the
    // columns of every access predicate on its components, each compared
    // with a value in use; false where one is tested otherwise, or where
    // they are more than the list holds.
    struct ColumnList {
        std::array<int, 8> numbers{};
        std::size_t count = 0;
        bool Add(int number) {
            if (count == numbers.size()) {
                return false;
            }
            numbers[count++] = number;
            return true;
        }
    };
    bool RunColumns(std::size_t last, ColumnList& columns);
    // Whether the next read of the equal run [0, last] passes the records
    // of its values (FetchNextOther), with the columns it compares.
    bool PassesRun(std::size_t last, ColumnList& columns);
    // Whether the run [0, last] is a unique key fully given: one record.
    bool SingleRecord(std::size_t last) const;
    // The equal start of the run ending at `last` over `prefix` bytes of a
    // key `length` bytes of which are placed already; where the read after
    // it will pass the run (a first component that FetchNextOther passes),
    // the file may make that pass with it, in one trip.
    DBCRETURN FetchEqual(std::size_t last, DBCLEN length, DBCLEN prefix);
    bool KeyChanged(DBCLEN length);
    // The last component of the run that starts at `c`, and the key bytes
    // up to its end.
    std::size_t RunEnd(std::size_t c) const;
    DBCLEN RunLength(std::size_t c, std::size_t last) const;

    // --- the forms of a text (keyforms.cpp) ---
    // Whether component `c` is an equal text read for all its forms: each
    // region of them (TextForms::Regions) started on its first bytes, the
    // records of a region that hold no form left for the next form above.
    bool ReadsForms(std::size_t c) const;
    // Whether the key holds `value` of component `c` (at key byte `length`)
    // in one form alone: neither it nor any record has a byte with others.
    bool HoldsOneForm(std::size_t c, DBCLEN length, const DBCVALUE& value);
    DBCRETURN FirstFormsPosition(std::size_t c, DBCLEN length);
    DBCRETURN NextFormsPosition(std::size_t c, DBCLEN length);
    // With a record read after one of the forms: it, or the first record
    // after it within the enclosing `length` bytes whose component `c`
    // holds a form its tests take; false, the queue holding 100 or the
    // error, where none is left.
    bool SettleForms(std::size_t c, DBCLEN length);
    // Starts the regions of the forms from `region` (from 1) on, until one
    // holds a record of a form the tests take; false as SettleForms.
    bool EnterRegion(std::size_t c, DBCLEN length, int region);
    // With a record of the region read: it, or the next one of the region
    // holding a form the tests take; false as SettleForms.
    bool SettleInRegion(std::size_t c, DBCLEN length, std::size_t region_bytes);
    // Whether a record of the region of `region_bytes` holds the value of
    // component `c` (a text held in one form alone, its whole field).
    bool HoldsWholeField(std::size_t c, std::size_t region_bytes);
    // Whether the record read, failing upper bound `p` of text bytes on
    // component `c`, lies at or before the greatest field of a text the
    // bound takes: the padding of a shorter text, or a byte below the blank,
    // puts fields the bound takes behind fields it refuses.
    bool BeforeTextBound(std::size_t c, DMACCESSPREDICATE_S* p);
    // Whether the record read satisfies the components up to `last`, the
    // records of a range of text bytes that fail its bounds among those
    // that meet them read past within the enclosing `length` bytes.
    bool PassTextOutside(std::size_t c, std::size_t last, DBCLEN length);
    // From a record of the region: the first record of the region at or
    // above the next form above its field; false as SettleForms.
    bool JumpInRegion(std::size_t c, DBCLEN length, std::size_t region_bytes);
    // The same, record after record, where no region can be told: the
    // file's bytes are not the buffer's, or the value is no text.
    bool SettleBySteps(std::size_t c, DBCLEN length);
    // Whether the forms of component `c`'s value are read by regions.
    bool ByRegions(std::size_t c);
    bool PutComponentBytes(std::size_t c, std::string_view bytes);
    // The bytes of component `c` in the record read, into `field`.
    bool ComponentBytes(std::size_t c, DBCLEN length, std::string& field);

    // --- values (keyvalues.cpp) ---
    DMACCESSPREDICATE_S* Chosen(std::size_t c) const;
    int GetCandidatesRelation(std::size_t c) const;
    int StoredRelation(std::size_t c) const;
    int GetRelation(const DMACCESSPREDICATE_S* p) const;
    void GetCandidatesAccessPredicate(std::size_t c);
    const DBCVALUE* GetPredicateKeyValue(DMACCESSPREDICATE_S* p);
    // kExact: the field holds the value as it is; kPut: perhaps rounded.
    enum class PutResult { kExact, kPut, kNull, kUnfit, kError };
    PutResult PutPredicateValue(DMACCESSPREDICATE_S* p);
    bool PutNull(const DMACCESSPREDICATE_S* p);
    // The value of the column read last from the record in the buffer, so
    // that the tests of one record read each column once.
    struct ReadColumn {
        int column = 0;  // sequence of the column, 0 for none
        DBCVALUE value{};
    };
    bool EvaluateAccessPredicate(DMACCESSPREDICATE_S* p, ReadColumn* read = nullptr);
    int CompareValues(const DBCVALUE& left, const DBCVALUE& right);

    // --- value lists (valuelists.cpp) ---
    bool CollectPredicateValues(DMACCESSPREDICATE_S* p, PredicateState& state);
    bool FirstPredicateValue(DMACCESSPREDICATE_S* p);
    bool NextPredicateValue(DMACCESSPREDICATE_S* p);
    ValueState NextPredicateValues(std::size_t c);
    // An equal component on 0 turns to its negative zero (kTurned), back
    // from it (kBack), or has none apart from 0 (kNone).
    enum class ZeroTurn { kNone, kTurned, kBack };
    ZeroTurn TurnNegativeZero(std::size_t c);

    DBCRETURN Code() const;
    bool IsListed(std::size_t c) const;
    DBCLEN Length(std::size_t c) const;

    DBCHANDLE queue_;
    PRUNUNIT unit_;
    DBCHANDLE table_;
    const DSTABLE_S* definition_;  // compares key images as the file does
    DMKEYPLAN_S* plan_;
    KeyComponents candidates_;
    bool have_row_ = false;      // the last read left a record in the buffer
    std::uint64_t fetches_ = 0;  // reads and starts made
    bool unreachable_ = false;   // a key value no record can hold: nothing to find
    bool at_end_ = false;        // a read found no further record of the key
    // Records counted instead of handed out (CountPassed); null: none.
    std::int64_t* passed_ = nullptr;
};

// Whether a code is a record.
inline bool IsRow(DBCRETURN code) {
    return code == DBC_SUCCESS || code == DBC_SUCCESS_WITH_INFO;
}

}  // namespace ks::sql::execution
