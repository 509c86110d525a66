// Level-78 constants and their value expressions, and level-66 RENAMES.
#include <algorithm>
#include <initializer_list>
#include <limits>

#include "generator/schema/copybook/parse_context.h"

namespace ks::cobol {
namespace {

// Works out the values of constants straight from the parser's tokens and stores them as constant
// nodes, and turns RENAMES entries into nodes that point at the items they name. Expression is a
// recursive descent: sum runs chain over product, product runs chain over operand, and operand
// comes back to sum inside parentheses. Whatever cannot be evaluated becomes the invalid value,
// which apply hands on, so an error shows up once, in DefineConstant. Functions share the parser's
// current token as their cursor and move it past what they have read.
struct Value {
    int32_t type = CBL_VALUE_INVALID;
    int64_t number = 0;
    std::string string;
};

// Numbers are held in 64 bits, so the sum or product of two checked operands is exact before it is
// tested here: 2147483647 + 1 gives 2147483648 and is rejected, not wrapped.
Value NumberValue(int64_t n) {
    if (n < std::numeric_limits<int32_t>::min() || n > std::numeric_limits<int32_t>::max()) {
        return Value{};  // the arithmetic is 32-bit
    }
    return Value{CBL_VALUE_NUMBER, n, {}};
}

// Expressions of a constant's VALUE: * / AND bind tighter than + - OR,
// operators of one rank apply from left to right.
class Expression {
  public:
    Expression(CBLPARSER* p, int64_t next_offset) : p_(p), next_offset_(next_offset) {}

    // + - OR over * / AND.
    Value sum() {
        return chain({CBL_TOKEN_PLUS, CBL_TOKEN_MINUS, CBL_KW_OR}, &Expression::product);
    }

  private:
    // Signs and parentheses make operand call itself, so this bounds the recursion that a long run
    // of them in the source can cause; a deeper operand is invalid.
    static constexpr int kMaxDepth = 64;

    Value product() {
        return chain({CBL_TOKEN_STAR, CBL_TOKEN_SLASH, CBL_KW_AND}, &Expression::operand);
    }

    // Operands of the next rank joined by these operators, left to right.
    Value chain(std::initializer_list<int32_t> operators, Value (Expression::*next)()) {
        // For 2 + 3 * 4, the chain of sum reads 2, sees the plus and asks product for its right
        // side, whose own chain takes 3 * 4 whole, giving 14. For 10 - 4 - 3 the loop applies each
        // operator as it comes, giving 3.
        Value left = (this->*next)();
        for (;;) {
            const int32_t op = TokenClass(p_);
            // An operator of another rank stays the current token, so that the chain further out
            // can take it up.
            if (std::find(operators.begin(), operators.end(), op) == operators.end()) {
                return left;
            }
            CblNextParserToken(p_);
            const Value right = (this->*next)();
            left = apply(op, left, right);
        }
    }

    static Value apply(int32_t op, const Value& a, const Value& b) {
        // A string is a valid value just by itself; joined to anything by an operator it makes the
        // result invalid.
        if (a.type != CBL_VALUE_NUMBER || b.type != CBL_VALUE_NUMBER) {
            return Value{};
        }
        switch (op) {
            case CBL_TOKEN_PLUS:
                return NumberValue(a.number + b.number);
            case CBL_TOKEN_MINUS:
                return NumberValue(a.number - b.number);
            case CBL_TOKEN_STAR:
                return NumberValue(a.number * b.number);
            case CBL_TOKEN_SLASH:
                // Division drops the fraction toward zero, so -7 / 2 is -3. The smallest number
                // divided by -1 fits in 64 bits and is then rejected by NumberValue.
                return b.number == 0 ? Value{} : NumberValue(a.number / b.number);
            case CBL_KW_AND:
                // AND and OR work on the bits: 6 AND 3 is 2, 6 OR 3 is 7. The default case is OR,
                // as the two chains let no other operator through.
                return NumberValue(a.number & b.number);
            default:
                return NumberValue(a.number | b.number);
        }
    }

    // LENGTH OF and START OF an item: the size of one occurrence, the offset.
    Value ItemValue(bool length) {
        // Steps over LENGTH or START itself; the OF after it may be left out.
        CblNextParserToken(p_);
        if (TokenClass(p_) == CBL_KW_OF) {
            CblNextParserToken(p_);
        }
        bool valid = true;
        const std::vector<std::string> name = ReadQualifiedName(p_, &valid);
        const CBLNODE* item = valid ? ResolveName(p_, name, nullptr) : nullptr;
        if (item == nullptr) {
            return Value{};
        }
        return NumberValue(length ? item->size_one : item->offset);
    }

    Value operand() {
        if (++depth_ > kMaxDepth) {
            return Value{};
        }
        // A copy, because the class is tested again after the parser has moved on, as for the
        // minus sign below.
        const CBLTOKEN t = token(p_);
        Value v;
        switch (t.cls) {
            case CBL_TOKEN_NUMBER:
                // A number that is not an integer leaves the value invalid, but its token is
                // consumed all the same.
                if (std::optional<int32_t> n = IntegerValue(t)) {
                    v = NumberValue(*n);
                }
                CblNextParserToken(p_);
                break;
            case CBL_TOKEN_LITERAL:
                v = Value{CBL_VALUE_STRING, 0, t.text};
                CblNextParserToken(p_);
                break;
            case CBL_TOKEN_WORD:
                // Constants defined earlier may be used here, strings included; an unknown word
                // leaves the value invalid.
                if (const CBLNODE* constant = FindConstant(p_, t.text)) {
                    v = Value{constant->value_type, constant->number, constant->string};
                }
                CblNextParserToken(p_);
                break;
            case CBL_KW_LENGTH:
            case CBL_KW_START:
                v = ItemValue(t.cls == CBL_KW_LENGTH);
                break;
            case CBL_KW_NEXT:
                // NEXT stands for the offset handed in by the caller, which is where the next item
                // would be placed.
                v = NumberValue(next_offset_);
                CblNextParserToken(p_);
                break;
            case CBL_TOKEN_MINUS:
            case CBL_TOKEN_PLUS:
                CblNextParserToken(p_);
                // A sign takes one operand, so it binds tighter than every operator, and signs may
                // follow each other. Negating -2147483648 leaves the 32-bit range and is invalid.
                v = operand();
                if (t.cls == CBL_TOKEN_MINUS) {
                    v = v.type == CBL_VALUE_NUMBER ? NumberValue(-v.number) : Value{};
                }
                break;
            case CBL_TOKEN_OTHER:
                if (t.text == "(") {
                    CblNextParserToken(p_);
                    // Parentheses start again at the lowest rank, so (2 + 3) * 4 gives 20. Without
                    // the closing one the value is invalid and the current token is left for the
                    // caller.
                    v = sum();
                    if (TokenClass(p_) == CBL_TOKEN_OTHER && token(p_).text == ")") {
                        CblNextParserToken(p_);
                    } else {
                        v = Value{};
                    }
                }
                break;
            default:
                break;
        }
        --depth_;
        return v;
    }

    CBLPARSER* p_;
    int64_t next_offset_;
    int depth_ = 0;
};

// Passes over what is left of an entry: to and including its period, or up
// to the entry that begins where its period is missing.
void FinishEntry(CBLPARSER* p) {
    if (TokenClass(p) == CBL_TOKEN_PERIOD) {
        CblNextParserToken(p);
    } else {
        SkipSentence(p, false);
    }
}

// Consumes the level number and the name after it, if there is one.
std::string ReadLevelAndName(CBLPARSER* p) {
    // The level number must be the current token on entry. The result is empty when no data name
    // follows.
    CblNextParserToken(p);
    std::string name;
    if (IsDataName(token(p))) {
        name = token(p).text;
        CblNextParserToken(p);
    }
    return name;
}

// AS has no keyword number, so it arrives as a plain word and is told by its text.
bool IsAs(const CBLTOKEN& t) {
    return t.cls == CBL_TOKEN_WORD && t.text == "AS";
}

// Reads the value after VALUE or AS, passes over the rest of the entry and
// stores the constant.
void DefineConstant(CBLPARSER* p, const CBLTOKEN& at, const std::string& name, int64_t offset) {
    Value value;
    if (TokenClass(p) == CBL_KW_VALUE || IsAs(token(p))) {
        CblNextParserToken(p);
        if (TokenClass(p) == CBL_KW_IS) {
            CblNextParserToken(p);
        }
        value = Expression(p, offset).sum();
    }
    // The rest of the entry is consumed before the value is judged, so that parsing goes on at the
    // next entry even when the constant is rejected.
    FinishEntry(p);
    if (name.empty() || value.type == CBL_VALUE_INVALID) {
        message(p, at,
                "constant " + (name.empty() ? std::string("without a name") : name) +
                    " has no valid value");
        return;
    }
    // A constant defined again keeps its node and takes the new value; a second node would leave
    // two for one name.
    CBLNODE* constant = FindConstant(p, name);
    if (constant == nullptr) {
        constant = AppendNode(p, CBL_NODE_CONSTANT, at);
        constant->name = name;
        p->constants[name] = constant;
    }
    constant->value_type = value.type;
    // The narrowing loses nothing: numbers have passed NumberValue or come from a stored constant,
    // and string literals carry 0.
    constant->number = static_cast<int32_t>(value.number);
    constant->string = value.string;
}

}  // namespace

void ParseConstant(CBLPARSER* p, int64_t offset) {
    const CBLTOKEN at = token(p);
    const std::string name = ReadLevelAndName(p);
    DefineConstant(p, at, name, offset);
}

// Entered with the level number and name already consumed and CONSTANT as the current token,
// unlike ParseConstant, which reads both itself.
void ParseConstantEntry(CBLPARSER* p, const CBLTOKEN& at, const std::string& name, int64_t offset) {
    CblNextParserToken(p);  // CONSTANT
    while (TokenClass(p) == CBL_KW_IS ||
           (TokenClass(p) == CBL_TOKEN_WORD &&
            (token(p).text == "GLOBAL" || token(p).text == "EXTERNAL"))) {
        CblNextParserToken(p);
    }
    DefineConstant(p, at, name, offset);
}

void ParseRenames(CBLPARSER* p, CBLNODE* parent) {
    const CBLTOKEN at = token(p);
    std::string name = ReadLevelAndName(p);
    CBLNODE* record = nullptr;
    // The parent is whichever item was being read when level 66 came up, since 66 is higher than
    // any of its levels; after a 05 item it is that item. The names are looked up in the whole
    // record, hence the climb to the outermost item.
    if (parent != nullptr && parent->kind == CBL_NODE_DATA_ITEM) {
        record = OutermostItem(parent);
    }
    CBLNODE* from = nullptr;
    CBLNODE* thru = nullptr;
    auto resolve = [&]() -> CBLNODE* {
        // Copied before the name is read, so that the message can still point at its first word.
        const CBLTOKEN named = token(p);
        bool valid = true;
        const std::vector<std::string> q = ReadQualifiedName(p, &valid);
        CBLNODE* item = valid ? ResolveName(p, q, record) : nullptr;
        if (item == nullptr) {
            message(p, named, "RENAMES names an unknown item " + named.text);
        }
        return item;
    };
    if (TokenClass(p) == CBL_KW_RENAMES) {
        CblNextParserToken(p);
        from = resolve();
        if (TokenClass(p) == CBL_KW_THROUGH) {
            CblNextParserToken(p);
            thru = resolve();
        }
    }
    FinishEntry(p);
    // The entry has been consumed by now in any case, but a node is made just for a record of
    // level 1. An unknown name leaves its pointer null and the node is still added.
    if (record != nullptr && record->level == 1) {
        CBLNODE* node = AppendNode(p, CBL_NODE_RENAMES, at);
        node->record = record;
        node->name = std::move(name);
        node->renames_from = from;
        node->renames_thru = thru;
    }
}

}  // namespace ks::cobol
