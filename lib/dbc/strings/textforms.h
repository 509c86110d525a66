// The byte forms of one text in a field: every content of a field of a
// given width whose text the comparison of texts (DBCStrCmpS) finds equal
// to it. Beside the text's own bytes padded with blanks, these are its
// bytes padded with NULs and blanks mixed, and in the string sort its
// letters spelled with bytes that weigh nothing between them (the soft
// hyphen), with a ligature for the two letters it sorts as (or the two
// letters for a ligature), and with another byte of the same sort unit.
//
// A key ordered by its bytes holds the forms apart, with other fields
// between them: a reader finds them all by starting on the least (Lowest)
// and, from each field that is none, on the next one above it (Next).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "lib/base/text/collation.h"

namespace ks::dbc {

// Whether byte `b` has other forms in an equal text: a NUL, a byte of no
// sort unit (it weighs nothing) or of two (a ligature), a byte another
// shares its sort unit with. A text and a field holding no such byte are
// equal only where the field is the text padded with blanks.
inline bool HasOtherForms(unsigned char b) {
    return !ks::text::OwnsSortUnit(b);
}

// Whether some byte of `bytes` has other forms.
bool HoldsOtherForms(std::string_view bytes);

class TextForms {
  public:
    // The forms of `text` (trailing blanks and NULs are none of it) in a
    // field of `width` bytes, under the current collation.
    TextForms(std::string_view text, std::size_t width);

    // A field of `width` bytes not above the least form, into `bound`;
    // false where no field of the width holds a form.
    bool Lowest(std::string& bound) const;
    // A field above `field` and not above the least form above it, into
    // `bound`; false where no form lies above `field`.
    bool Next(std::string_view field, std::string& bound) const;
    // Whether `field` (of the width) is a form.
    bool Holds(std::string_view field) const;
    // The first bytes of the forms, one string for each part of them a
    // start on equal first bytes finds, in the key's order: the text and
    // the blank that begins its padding where that is a form, and for each
    // byte of it the bytes the other forms hold there after the same ones
    // before it. Each form begins with exactly one of them.
    std::vector<std::string> Regions() const;

  private:
    static constexpr int kRejected = -1;
    // The state after `b` read in `state`: the units (or bytes) of the text
    // matched so far, `Padding()` once the padding has begun, or kRejected.
    int Step(int state, unsigned char b) const;
    int Final() const { return static_cast<int>(count_); }
    int Padding() const { return static_cast<int>(count_) + 1; }
    // Whether a byte matches units `m` and `m` + 1 together.
    bool LigatureOf(std::size_t m) const;
    // Whether `left` more bytes may still end a form from `state`.
    bool Feasible(int state, std::size_t left) const;
    // The least byte above `after` (-1: any) that leads from `state` to a
    // state `left` more bytes may end a form from; -1 where none does.
    int LeastByte(int state, int after, std::size_t left) const;
    // Fills `bound` from its present length to the width with the least
    // bytes a form may go on with from `state` (NULs where none may).
    void Complete(int state, std::string& bound) const;

    std::size_t width_;
    bool by_units_;  // the string sort over a text without NULs; else bytes
    std::vector<ks::text::SortUnit> units_;
    std::vector<std::size_t> need_;          // the fewest bytes matching units_ from each on
    std::string text_;                       // without its trailing blanks and NULs
    std::vector<unsigned char> candidates_;  // the bytes some state takes, ascending
    std::size_t count_;                      // units or bytes to match
};

}  // namespace ks::dbc
