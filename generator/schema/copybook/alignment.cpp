// Slack bytes before SYNCHRONIZED items, laid out as the compiler does:
// within a record an aligned item starts on a multiple of its alignment,
// counted from the start of the record; the members of a group that occurs
// more than once are followed by slack that makes one occurrence a multiple
// of the alignment last met, and that slack is counted to the deepest last
// member (which therefore starts later).
#include <algorithm>
#include <unordered_map>
#include <vector>

#include "generator/schema/copybook/parse_context.h"

namespace ks::cobol {
namespace {

constexpr int64_t kPointerAlignment = 8;  // an address of the 64-bit builds
constexpr int64_t kIndexAlignment = 4;

// The boundary of a SYNCHRONIZED elementary item; 1 for items that are not
// aligned (DISPLAY, packed, and binary items of 3, 5, 6 or 7 bytes).
int64_t AlignmentOf(const CBLNODE& item) {
    switch (item.usage_form) {
        case CblUsageForm::kComp:
        case CblUsageForm::kComp5:
        case CblUsageForm::kCompX:
        case CblUsageForm::kBinaryChar:
        case CblUsageForm::kBinaryShort:
        case CblUsageForm::kBinaryLong:
        case CblUsageForm::kBinaryDouble:
        case CblUsageForm::kComp1:
        case CblUsageForm::kComp2:
        case CblUsageForm::kFloatShort:
        case CblUsageForm::kFloatLong: {
            const int64_t size = item.size_one;
            return size == 2 || size == 4 || size == 8 || size == 16 ? size : 1;
        }
        case CblUsageForm::kIndex:
            return kIndexAlignment;
        case CblUsageForm::kPointer:
            return kPointerAlignment;
        default:
            return 1;
    }
}

class RecordAligner {
  public:
    RecordAligner(CBLPARSER* p,
                  const std::unordered_map<const CBLNODE*, std::vector<CBLNODE*>>& members)
        : p_(p), members_(members) {}

    // Lays out the members of `item` from its offset; sets its sizes.
    void LayOut(CBLNODE* item) {
        const auto found = members_.find(item);
        if (found == members_.end() || item->usage != CBL_USAGE_GROUP) {
            return;  // elementary: its size stays
        }
        const std::vector<CBLNODE*>& members = found->second;
        // The boundary of the last aligned member met, at any depth: each
        // group starts it anew and leaves its own value to the group around it.
        occurrence_alignment_ = 1;
        int64_t end = item->offset;
        for (CBLNODE* member : members) {
            if (member->redefines != nullptr) {
                member->offset = member->redefines->offset;
                LayOut(member);
                end = std::max(end, ExtentEnd(member));
                continue;
            }
            member->offset = clamp(end);
            LayOut(member);
            if (member->synchronized && members_.count(member) == 0) {
                const int64_t alignment = AlignmentOf(*member);
                member->offset = clamp(RoundUp(member->offset, alignment));
                occurrence_alignment_ = std::max(occurrence_alignment_, alignment);
            }
            end = ExtentEnd(member);
        }
        int64_t size = end - item->offset;
        if (item->occurs > 1 && occurrence_alignment_ > 1) {
            const int64_t padded = RoundUp(size, occurrence_alignment_);
            CBLNODE* last = members.back();
            for (auto next = members_.find(last); next != members_.end() && !next->second.empty();
                 next = members_.find(last)) {
                last = next->second.back();
            }
            last->offset = clamp(last->offset + padded - size);
            size = padded;
        }
        item->size_one = clamp(size);
        item->size = clamp(size * item->occurs);
    }

  private:
    static int64_t RoundUp(int64_t value, int64_t multiple) {
        return (value + multiple - 1) / multiple * multiple;
    }

    int32_t clamp(int64_t value) { return ClampSize(p_, value, p_->source.token); }

    static int64_t ExtentEnd(const CBLNODE* item) {
        return int64_t{item->offset} + int64_t{item->size_one} * item->occurs;
    }

    CBLPARSER* p_;
    const std::unordered_map<const CBLNODE*, std::vector<CBLNODE*>>& members_;
    int64_t occurrence_alignment_ = 1;
};

bool IsRecord(const CBLNODE& n) {
    return n.kind == CBL_NODE_DATA_ITEM &&
           (n.parent == nullptr || n.parent->kind != CBL_NODE_DATA_ITEM);
}

}  // namespace

void AlignSynchronizedItems(CBLPARSER* p) {
    std::unordered_map<const CBLNODE*, std::vector<CBLNODE*>> members;
    // Only records that hold SYNCHRONIZED items are laid out again.
    std::vector<CBLNODE*> records;
    for (const auto& node : p->nodes) {
        if (node->kind != CBL_NODE_DATA_ITEM) {
            continue;
        }
        if (!IsRecord(*node)) {
            members[node->parent].push_back(node.get());
        }
        if (node->synchronized) {
            CBLNODE* record = OutermostItem(node.get());
            if (records.empty() || records.back() != record) {
                records.push_back(record);
            }
        }
    }
    RecordAligner aligner(p, members);
    for (CBLNODE* record : records) {
        aligner.LayOut(record);
    }
}

}  // namespace ks::cobol
