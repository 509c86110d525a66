// The attribute string of the temporary files: record length, memory kind
// and keys.

#include <array>
#include <charconv>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "lib/dbc/messages/msgqueue.h"
#include "lib/dbc/strings/attr.h"
#include "lib/dbc/strings/attrtoken.h"
#include "lib/dbc/strings/dbcstring.h"
#include "lib/files/tempindex/tempindex_file.h"

namespace ks::files::temp {
namespace {

// Turns a file's attribute string into a Layout and refuses one whose numbers or keys don't fit.
// ParseLayoutOnce looks for the text among recently parsed ones under a lock and calls ParseLayout
// only on a miss. ParseLayout reads the top-level keywords, then hands each item of the key list
// to ReadKey, which hands each component to ReadComponent with the record length to measure
// against. Failure travels back up as false, and ParseLayout alone registers the message. A type's
// place in the name table is its stored code and also indexes the table of fixed lengths, so both
// tables must keep the same order.
constexpr std::array<std::string_view, 8> kDataTypeNames = {
    "Binary", "Char", "Integer", "Double", "Date", "Time", "Timestamp", "BigEndianInteger"};
// Bytes of the types that always compare whole.
constexpr std::array<std::uint32_t, 8> kFixedLengths = {0, 0, 0, 8, 6, 6, 16, 0};
constexpr std::size_t kNumberMax = 31;

bool Is(const std::string& value, std::string_view name) {
    return DBCStrCmpS(value.c_str(), DBC_NTS, name.data(), static_cast<DBCLEN>(name.size())) == 0;
}

// The values of `names` in `attributes`, read in one pass: each that of
// the first keyword equal to the name, empty when that keyword has none
// or no keyword is.
template <std::size_t N>
std::array<std::string, N> Values(const std::string& attributes,
                                  const std::array<const KSTCHAR_T*, N>& names) {
    std::array<std::string, N> values;
    std::array<bool, N> found{};
    auto context = ks::attr::MakeContext(attributes.c_str(), DBC_NTS);
    ks::attr::ATTRTOKEN token{};
    ks::attr::Pair pair{};
    while (ks::attr::NextPair(context, token, pair)) {
        for (std::size_t i = 0; i < N; ++i) {
            if (!found[i] &&
                DBCStrCmpS(pair.keyword.data(), static_cast<DBCLEN>(pair.keyword.size()), names[i],
                           DBC_NTS) == 0) {
                // Set even when the value is empty, so a second pair with the same keyword can't
                // fill in what the first left blank.
                found[i] = true;
                values[i] = pair.value;
            }
        }
    }
    return values;
}

// A decimal number of at most 31 characters; nullopt when `text` is
// empty, and `valid` false when it is not a number.
std::optional<std::uint32_t> Number(const std::string& text, bool& valid) {
    // Empty text leaves `valid` alone, so callers supply their default with value_or; `valid` is
    // never set back to true, which lets several calls share one flag.
    if (text.empty()) {
        return std::nullopt;
    }
    std::uint32_t number = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // from_chars takes no leading blank or plus sign and reports overflow, as for 4294967296; the
    // check of `end` refuses trailing characters, as in 12x.
    if (text.size() > kNumberMax || error != std::errc{} || end != text.data() + text.size()) {
        valid = false;
        return std::nullopt;
    }
    return number;
}

std::vector<std::string> Items(const std::string& list) {
    std::vector<std::string> items;
    DBCHANDLE iterator = DBCOpenSeparatedListS(nullptr, list.c_str(), DBC_NTS);
    while (PDBCSTRING_S item = DBCNextSeparatedItemS(nullptr, iterator)) {
        items.emplace_back(item->data, static_cast<std::size_t>(item->length));
    }
    DBCCloseSeparatedListS(nullptr, iterator);
    return items;
}

bool ReadComponent(const std::string& text, std::uint32_t reclen, Component& component) {
    bool valid = true;
    const auto [offset, length, type, order] =
        Values<4>(text, {"Offset", "Length", "DataType", "Order"});
    component.offset = Number(offset, valid).value_or(0);
    component.length = Number(length, valid).value_or(0);
    // A missing or unknown name matches nothing and leaves the type the component was constructed
    // with; it is not an error.
    for (std::size_t i = 0; i < kDataTypeNames.size(); ++i) {
        if (Is(type, kDataTypeNames[i])) {
            component.type = static_cast<int>(i);
        }
    }
    component.asc = !Is(order, "Desc");
    std::uint32_t fixed = kFixedLengths[static_cast<std::size_t>(component.type)];
    // The offset is tested first because reclen - offset would wrap below zero. With reclen 100
    // and offset 96, a length of 4 fits and 8 does not; adding offset and length instead could
    // overflow.
    bool fits = component.length > 0 && component.offset <= reclen &&
                component.length <= reclen - component.offset;
    // Integers may have at most 8 bytes. Types with a fixed length need at least that many, so a
    // Double of 4 bytes is refused and one of 10 passes.
    bool sized = fixed == 0 ? (!IsInteger(component.type) || component.length <= 8)
                            : component.length >= fixed;
    return valid && fits && sized;
}

bool ReadKey(const std::string& text, std::uint32_t reclen, KeyLayout& key) {
    const auto [unique, components] = Values<2>(text, {"Unique", "Components"});
    // Only an explicit No allows equal values; a key that says nothing is unique and so takes its
    // records at the write, not late.
    key.unique = !Is(unique, "No");
    // Without a Components list the key's own text is read as its single component, with Offset
    // and Length standing beside Unique.
    std::vector<std::string> parts =
        components.empty() ? std::vector<std::string>{text} : Items(components);
    for (const std::string& part : parts) {
        if (!ReadComponent(part, reclen, key.components.emplace_back())) {
            return false;
        }
    }
    return !key.components.empty();
}

}  // namespace

// Keys are appended to `layout`, so it must come in without any; after a false return it is partly
// filled and not to be used.
bool ParseLayout(DBCHANDLE queue, const KSTCHAR_T* attributes, const KSTCHAR_T* name,
                 Layout& layout) {
    std::string text = attributes == nullptr ? "" : attributes;
    bool valid = true;
    const auto [heap, type, reclen, keys] =
        Values<4>(text, {"HeapSize", "Type", "MaxRecLen", "Keys"});
    std::uint32_t heap_size = Number(heap, valid).value_or(0);
    layout.heap_size = heap_size == 0 ? Layout{}.heap_size : heap_size;
    layout.type = Is(type, "File") ? KS_VM_FILE : KS_VM_MEMORY;
    layout.reclen = Number(reclen, valid).value_or(0);
    // A slot must fit the 32-bit positions of the store.
    valid = valid && layout.reclen > 0 && layout.reclen < 0x10000000;
    for (const std::string& key : Items(keys)) {
        // Once `valid` is false the && skips ReadKey, so components are measured only against a
        // record length that passed the check above.
        valid = valid && ReadKey(key, layout.reclen, layout.keys.emplace_back());
    }
    if (!valid) {
        DBCRegisterMsgS(queue, "HY000", -1, DBC_ERROR, "Invalid file attributes ", name);
    }
    return valid;
}

namespace {

// The layouts of the attribute texts met last: statements make the files
// of their temporary tables with the same few texts again and again.
struct ParsedLayouts {
    static constexpr std::size_t kKept = 8;
    std::mutex lock;
    std::vector<std::pair<std::string, Layout>> kept;
    // Replacement goes round by position, not by use: the ninth text takes entry 0, the tenth
    // entry 1, and after entry 7 it starts over.
    std::size_t next = 0;  // the entry the next new text replaces
};

ParsedLayouts& Parsed() {
    static ParsedLayouts parsed;
    return parsed;
}

}  // namespace

bool ParseLayoutOnce(DBCHANDLE queue, const KSTCHAR_T* attributes, const KSTCHAR_T* name,
                     Layout& layout) {
    const std::string_view text = attributes == nullptr ? "" : attributes;
    ParsedLayouts& parsed = Parsed();
    {
        // The layout is copied while the lock is held, since another thread may replace the entry
        // right after.
        std::lock_guard<std::mutex> lock(parsed.lock);
        for (const auto& [known, known_layout] : parsed.kept) {
            if (known == text) {
                layout = known_layout;
                return true;
            }
        }
    }
    // Parsing runs without the lock, so two threads may both parse and keep the same new text; the
    // lookup then takes the first. Failures are not kept, so each call with a bad text registers
    // its message again.
    if (!ParseLayout(queue, attributes, name, layout)) {
        return false;
    }
    std::lock_guard<std::mutex> lock(parsed.lock);
    if (parsed.kept.size() < ParsedLayouts::kKept) {
        parsed.kept.emplace_back(text, layout);
    } else {
        parsed.kept[parsed.next] = {std::string(text), layout};
        parsed.next = (parsed.next + 1) % ParsedLayouts::kKept;
    }
    return true;
}

// Heap size and memory kind are left out: files that differ only in these have the same shape.
bool SameShape(const Layout& left, const Layout& right) {
    return left.reclen == right.reclen && left.keys == right.keys;
}

}  // namespace ks::files::temp
