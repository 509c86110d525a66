// Collating cp1252 text: Windows' string sort by its three levels of weights, or binary.
#include "lib/base/text/collation.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>

namespace ks::text {
namespace {

// A byte gives no sort unit (it weighs nothing), one, or two (a ligature or
// the sharp s, sorted as the letters it stands for). The primary weight is
// never 0 for a real unit; the diacritic and case weights are 2 where there
// is no accent and for lower case.

// The units of each byte, read from the system's own sort keys by
// tools/collation_oracle/collation_oracle.cpp; a primary weight of 0 ends them.
constexpr SortUnit kWeights[256][2] = {
#include "lib/base/text/collation_weights.inc"
};

// Walks the sort units of a string.
class UnitCursor {
  public:
    explicit UnitCursor(std::string_view text)
        : next_(reinterpret_cast<const unsigned char*>(text.data())), end_(next_ + text.size()) {}

    // The next unit, or null at the end of the string.
    const SortUnit* next() noexcept {
        for (;;) {
            if (pending_ != nullptr) {
                const SortUnit* unit = pending_;
                pending_ = nullptr;
                return unit;
            }
            if (next_ == end_) {
                return nullptr;
            }
            const SortUnit* units = kWeights[*next_++];
            if (units[0].primary != 0) {
                if (units[1].primary != 0) {
                    pending_ = &units[1];
                }
                return &units[0];
            }
        }
    }

  private:
    const unsigned char* next_;
    const unsigned char* end_;
    const SortUnit* pending_ = nullptr;
};

// Whether byte `b` is one sort unit that no other byte of one unit shares:
// a text going on with such a byte goes on with a unit no other byte begins
// with.
constexpr bool OwnsItsUnit(int b) {
    const SortUnit* units = kWeights[b];
    if (units[0].primary == 0 || units[1].primary != 0) {
        return false;
    }
    for (int other = 0; other < 256; ++other) {
        const SortUnit& unit = kWeights[other][0];
        if (other != b && kWeights[other][1].primary == 0 && unit.primary == units[0].primary &&
            unit.diacritic == units[0].diacritic && unit.case_weight == units[0].case_weight) {
            return false;
        }
    }
    return true;
}

struct OwnUnitTable {
    bool owns[256] = {};
    constexpr OwnUnitTable() {
        for (int b = 0; b < 256; ++b) {
            owns[b] = OwnsItsUnit(b);
        }
    }
};

constexpr OwnUnitTable kOwnUnit;

// Whether `text` ends at `at` or goes on there with a byte that owns its unit.
bool EndsOrOwnsUnit(std::string_view text, std::size_t at) noexcept {
    return at == text.size() || kOwnUnit.owns[static_cast<unsigned char>(text[at])];
}

// The length of the bytes both texts begin with.
std::size_t SharedPrefix(std::string_view left, std::string_view right) noexcept {
    const std::size_t shorter = std::min(left.size(), right.size());
    std::size_t same = 0;
    while (same < shorter && left[same] == right[same]) {
        ++same;
    }
    return same;
}

int Sign(int value) noexcept {
    return (value > 0) - (value < 0);
}

std::atomic<Collation> g_collation{Collation::kStringSort};

}  // namespace

bool OwnsSortUnit(unsigned char b) noexcept {
    return kOwnUnit.owns[b];
}

int SortUnitsOf(unsigned char b, SortUnit units[2]) noexcept {
    int count = 0;
    for (const SortUnit& unit : kWeights[b]) {
        if (unit.primary == 0) {
            break;
        }
        units[count++] = unit;
    }
    return count;
}

void SetCollation(Collation collation) noexcept {
    g_collation.store(collation);
}

Collation CurrentCollation() noexcept {
    return g_collation.load();
}

int Collate(std::string_view left, std::string_view right) noexcept {
    return CurrentCollation() == Collation::kBinary ? CollateBinary(left, right)
                                                    : CollateStringSort(left, right);
}

bool CollateEqual(std::string_view left, std::string_view right) noexcept {
    const std::size_t same = SharedPrefix(left, right);
    if (same == left.size() && same == right.size()) {
        return true;
    }
    if (CurrentCollation() == Collation::kBinary) {
        return false;
    }
    // Past the bytes they share, a text that ends has no unit more and one
    // that goes on with a byte owning its unit has that unit next: where
    // both do so, their next units differ.
    if (EndsOrOwnsUnit(left, same) && EndsOrOwnsUnit(right, same)) {
        return false;
    }
    return CollateStringSort(left, right) == 0;
}

// The levels are compared one after the other: all primary weights first,
// then, when the letters are the same, the first difference in accents,
// then the first difference in case. One pass over both strings finds all
// three, since the later levels only count when the primary ones are equal
// throughout (and so have the same number of units).
int CollateStringSort(std::string_view left, std::string_view right) noexcept {
    // A run of the same bytes at the start gives both strings the same units
    // there, which decide nothing.
    const std::size_t same = SharedPrefix(left, right);
    left.remove_prefix(same);
    right.remove_prefix(same);
    UnitCursor lefts(left);
    UnitCursor rights(right);
    int diacritic_order = 0;
    int case_order = 0;
    for (;;) {
        const SortUnit* l = lefts.next();
        const SortUnit* r = rights.next();
        if (l == nullptr || r == nullptr) {
            // A string that is a prefix of the other by its letters sorts first.
            if (l != r) {
                return l == nullptr ? -1 : 1;
            }
            return diacritic_order != 0 ? diacritic_order : case_order;
        }
        if (l->primary != r->primary) {
            return l->primary < r->primary ? -1 : 1;
        }
        if (diacritic_order == 0) {
            diacritic_order = Sign(l->diacritic - r->diacritic);
        }
        if (case_order == 0) {
            case_order = Sign(l->case_weight - r->case_weight);
        }
    }
}

int CollateBinary(std::string_view left, std::string_view right) noexcept {
    size_t common = left.size() < right.size() ? left.size() : right.size();
    if (common != 0) {
        if (int order = std::memcmp(left.data(), right.data(), common); order != 0) {
            return Sign(order);
        }
    }
    return left.size() == right.size() ? 0 : (left.size() < right.size() ? -1 : 1);
}

}  // namespace ks::text
