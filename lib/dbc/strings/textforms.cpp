// The byte forms a field of a given width can hold that compare equal to one text.
#include "lib/dbc/strings/textforms.h"

#include <algorithm>

#include "lib/dbc/strings/dbcstring.h"

namespace ks::dbc {

namespace {

bool IsPadding(unsigned char b) {
    return b == ' ' || b == '\0';
}

// The bytes that give two sort units, made once.
const std::vector<unsigned char>& Ligatures() {
    static const std::vector<unsigned char> ligatures = [] {
        std::vector<unsigned char> found;
        for (int b = 0; b < 256; ++b) {
            ks::text::SortUnit units[2];
            if (ks::text::SortUnitsOf(static_cast<unsigned char>(b), units) == 2) {
                found.push_back(static_cast<unsigned char>(b));
            }
        }
        return found;
    }();
    return ligatures;
}

}  // namespace

// The comparison leaves out the trailing blanks and NULs of both sides;
// a text then holding a NUL compares by its bytes, any other by the
// current collation, which the binary one makes its bytes too.
TextForms::TextForms(std::string_view text, std::size_t width) : width_(width) {
    text = text.substr(
        0, static_cast<std::size_t>(DBCStrLenS(text.data(), static_cast<DBCLEN>(text.size()))));
    by_units_ = ks::text::CurrentCollation() == ks::text::Collation::kStringSort &&
                text.find('\0') == std::string_view::npos;
    text_ = text;
    if (by_units_) {
        for (char c : text) {
            ks::text::SortUnit units[2];
            const int n = ks::text::SortUnitsOf(static_cast<unsigned char>(c), units);
            units_.insert(units_.end(), units, units + n);
        }
        count_ = units_.size();
        // The fewest bytes that match the units from each one on: a
        // ligature matches two.
        need_.assign(count_ + 1, 0);
        for (std::size_t m = count_; m-- > 0;) {
            need_[m] = need_[m + 1] + 1;
            if (m + 2 <= count_ && need_[m + 2] + 1 < need_[m] && LigatureOf(m)) {
                need_[m] = need_[m + 2] + 1;
            }
        }
    } else {
        count_ = text_.size();
    }
    // Every other byte is refused in every state.
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<unsigned char>(b);
        bool may = IsPadding(byte) || text_.find(static_cast<char>(byte)) != std::string::npos;
        ks::text::SortUnit units[2];
        const int n = by_units_ ? ks::text::SortUnitsOf(byte, units) : 1;
        may = may || (by_units_ && (n == 0 || std::find(units_.begin(), units_.end(), units[0]) !=
                                                  units_.end()));
        if (may) {
            candidates_.push_back(byte);
        }
    }
}

// Past the text the field holds only bytes that weigh nothing until its
// padding begins, and only padding after that; a NUL before the padding
// would make the field's text one compared by its bytes, which the text
// (without NULs) is not.
int TextForms::Step(int state, unsigned char b) const {
    if (state == Padding()) {
        return IsPadding(b) ? state : kRejected;
    }
    if (state == Final() && IsPadding(b)) {
        return Padding();
    }
    if (!by_units_) {
        return state < Final() && b == static_cast<unsigned char>(text_[state]) ? state + 1
                                                                                : kRejected;
    }
    if (b == '\0') {
        return kRejected;
    }
    ks::text::SortUnit units[2];
    const int n = ks::text::SortUnitsOf(b, units);
    if (n == 0) {
        return state;
    }
    const auto at = static_cast<std::size_t>(state);
    if (at + static_cast<std::size_t>(n) > count_) {
        return kRejected;
    }
    for (int i = 0; i < n; ++i) {
        if (!(units_[at + static_cast<std::size_t>(i)] == units[i])) {
            return kRejected;
        }
    }
    return state + n;
}

bool TextForms::LigatureOf(std::size_t m) const {
    for (unsigned char b : Ligatures()) {
        ks::text::SortUnit units[2];
        ks::text::SortUnitsOf(b, units);
        if (units[0] == units_[m] && units[1] == units_[m + 1]) {
            return true;
        }
    }
    return false;
}

bool TextForms::Feasible(int state, std::size_t left) const {
    if (state >= Final()) {
        return true;
    }
    const auto at = static_cast<std::size_t>(state);
    return (by_units_ ? need_[at] : count_ - at) <= left;
}

int TextForms::LeastByte(int state, int after, std::size_t left) const {
    for (unsigned char b : candidates_) {
        if (b <= after) {
            continue;
        }
        const int next = Step(state, b);
        if (next != kRejected && Feasible(next, left)) {
            return b;
        }
    }
    return -1;
}

void TextForms::Complete(int state, std::string& bound) const {
    while (bound.size() < width_) {
        const int b = state != kRejected ? LeastByte(state, -1, width_ - bound.size() - 1) : -1;
        bound.push_back(static_cast<char>(b < 0 ? 0 : b));
        state = b < 0 ? kRejected : Step(state, static_cast<unsigned char>(b));
    }
}

bool TextForms::Lowest(std::string& bound) const {
    if (width_ == 0 || !Feasible(0, width_)) {
        return false;
    }
    bound.clear();
    Complete(0, bound);
    return true;
}

// The least form above the field keeps a part of its bytes from the start
// that leads to no rejection, then holds a greater byte: the longest such
// part with a byte that may go on gives the bound.
bool TextForms::Next(std::string_view field, std::string& bound) const {
    if (field.size() != width_ || width_ == 0) {
        return false;
    }
    std::vector<int> states{0};
    states.reserve(width_ + 1);
    while (states.size() <= width_) {
        const int next = Step(states.back(), static_cast<unsigned char>(field[states.size() - 1]));
        if (next == kRejected) {
            break;
        }
        states.push_back(next);
    }
    for (std::size_t i = std::min(states.size(), width_); i-- > 0;) {
        const int b = LeastByte(states[i], static_cast<unsigned char>(field[i]), width_ - i - 1);
        if (b >= 0) {
            bound.assign(field.substr(0, i));
            bound.push_back(static_cast<char>(b));
            Complete(Step(states[i], static_cast<unsigned char>(b)), bound);
            return true;
        }
    }
    return false;
}

bool TextForms::Holds(std::string_view field) const {
    if (field.size() != width_) {
        return false;
    }
    int state = 0;
    for (char c : field) {
        state = Step(state, static_cast<unsigned char>(c));
        if (state == kRejected) {
            return false;
        }
    }
    return state == Final() || state == Padding();
}

bool HoldsOtherForms(std::string_view bytes) {
    return std::any_of(bytes.begin(), bytes.end(),
                       [](char b) { return HasOtherForms(static_cast<unsigned char>(b)); });
}

std::vector<std::string> TextForms::Regions() const {
    std::string main = text_;
    main.resize(width_, ' ');
    std::vector<std::string> regions;
    int state = 0;
    std::size_t at = 0;
    // Once the padding has begun, the text's part holds every form: the
    // padding's other bytes would only part it into more starts.
    for (; at < width_ && state != kRejected && state != Padding(); ++at) {
        for (unsigned char b : candidates_) {
            const int next = Step(state, b);
            if (b != static_cast<unsigned char>(main[at]) && next != kRejected &&
                Feasible(next, width_ - at - 1)) {
                regions.push_back(main.substr(0, at) + static_cast<char>(b));
            }
        }
        state = Step(state, static_cast<unsigned char>(main[at]));
    }
    if (state == Final() || state == Padding()) {
        regions.push_back(main.substr(0, at));
    }
    std::sort(regions.begin(), regions.end(), [](const std::string& a, const std::string& b) {
        return std::lexicographical_compare(
            a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
                return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
            });
    });
    return regions;
}

}  // namespace ks::dbc
