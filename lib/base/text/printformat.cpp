// printf's conversions in the "C" locale: integers, characters, strings, pointers, floating point.
#include "lib/base/text/printformat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cwchar>
#include <string_view>
#include <type_traits>

namespace ks::text {
namespace {

// Keeps the first `capacity` characters it is given and drops the rest.
class Output {
  public:
    // `capacity` leaves out the terminating NUL, which this class does not write; the caller must
    // keep a byte for it.
    Output(char* out, std::size_t capacity) : out_(out), capacity_(capacity) {}

    void put(char c) noexcept {
        if (written_ < capacity_) {
            out_[written_++] = c;
        }
    }
    void put(std::string_view text) noexcept {
        // written_ never exceeds capacity_, so the subtraction cannot wrap. Each writer must keep
        // it so.
        std::size_t n = std::min(text.size(), capacity_ - written_);
        std::copy_n(text.data(), n, out_ + written_);
        written_ += n;
    }
    // The count is cut to the room left before anything is filled, so a huge width costs no more
    // than the buffer's size.
    void repeat(char c, std::size_t count) noexcept {
        std::size_t n = std::min(count, capacity_ - written_);
        std::fill_n(out_ + written_, n, c);
        written_ += n;
    }
    std::size_t written() const noexcept { return written_; }

  private:
    char* out_;
    std::size_t capacity_;
    std::size_t written_ = 0;
};

enum class Length { none, hh, h, l, ll, j, z, t, L };

// One directive of a format: % with its flags, width, precision, length and conversion.
struct Directive {
    bool left = false;
    bool plus = false;
    bool space = false;
    bool alternate = false;
    bool zero = false;
    std::size_t width = 0;
    // Kept apart from the value because a precision of 0 is not the same as none: "%.0f" writes no
    // decimals, "%f" writes six.
    bool has_precision = false;
    std::size_t precision = 0;
    Length length = Length::none;
    char conversion = '\0';
};

// A copy of the caller's list, so helpers can take arguments by reference.
struct Arguments {
    // va_list is an array type on some platforms and would decay to a pointer as a parameter.
    // Wrapped in a struct and passed by reference, one list is advanced by all helpers, so each
    // va_arg goes on where the last one stopped.
    va_list list;
};

// Widths and precisions beyond any output buffer are cut here, which keeps
// the arithmetic below far from overflow.
constexpr std::size_t kMaxFieldNumber = 1u << 30;

// Consumes all digits even once the value has reached the limit, so that none is left to be taken
// for the conversion. Without a digit it gives 0, which makes the precision of "%.f" 0.
std::size_t ReadNumber(const char*& p) noexcept {
    std::size_t value = 0;
    while (*p >= '0' && *p <= '9') {
        value = std::min(value * 10 + static_cast<std::size_t>(*p - '0'), kMaxFieldNumber);
        ++p;
    }
    return value;
}

// A field: sign or prefix, zeros asked for by the precision, the body, and
// `trailing_zeros` zeros inserted into the body at `zeros_at`.
struct Field {
    // The views do not own their text; the buffers behind them must live until Emit returns.
    std::string_view prefix;
    std::size_t leading_zeros = 0;
    std::string_view body;
    // Must not exceed body.size(), since substr throws beyond that and Emit is noexcept. Integers
    // and strings set it to the size of the body, floating point to the end of the mantissa.
    std::size_t zeros_at = 0;
    std::size_t trailing_zeros = 0;
    bool zero_pad = false;  // the 0 flag fills the width with zeros after the prefix
};

// Writes the parts in a fixed order: spaces, prefix, padding zeros, precision zeros, body with its
// inserted zeros, spaces. Padding zeros must follow the prefix: -3.14159 under "%08.2f" has the
// prefix "-", the body "3.14" and a pad of 3, which gives "-0003.14". Left alignment wins over
// zero_pad, as zeros on the right would change the number.
void Emit(Output& out, const Directive& directive, const Field& field) noexcept {
    std::size_t size =
        field.prefix.size() + field.leading_zeros + field.body.size() + field.trailing_zeros;
    std::size_t pad = directive.width > size ? directive.width - size : 0;
    if (!directive.left && !field.zero_pad) {
        out.repeat(' ', pad);
    }
    out.put(field.prefix);
    if (!directive.left && field.zero_pad) {
        out.repeat('0', pad);
    }
    out.repeat('0', field.leading_zeros);
    out.put(field.body.substr(0, field.zeros_at));
    out.repeat('0', field.trailing_zeros);
    out.put(field.body.substr(field.zeros_at));
    if (directive.left) {
        out.repeat(' ', pad);
    }
}

// A plus flag wins over a space flag, whatever their order in the format.
std::string_view SignOf(bool negative, const Directive& directive) noexcept {
    if (negative) {
        return "-";
    }
    if (directive.plus) {
        return "+";
    }
    return directive.space ? " " : "";
}

// ---- integers ----

std::intmax_t SignedArgument(Length length, Arguments& args) noexcept {
    // Types narrower than int arrive promoted to int, so they must be fetched as int and cut back
    // afterwards: 300 under "%hhd" prints as 44. Fetching any other type than the one passed would
    // be undefined and could put the arguments that follow out of step.
    switch (length) {
        case Length::hh:
            return static_cast<signed char>(va_arg(args.list, int));
        case Length::h:
            return static_cast<short>(va_arg(args.list, int));
        case Length::l:
            return va_arg(args.list, long);
        case Length::ll:
        case Length::L:
            return va_arg(args.list, long long);
        case Length::j:
            return va_arg(args.list, std::intmax_t);
        case Length::z:
        case Length::t:
            return va_arg(args.list, std::ptrdiff_t);
        case Length::none:
            break;
    }
    return va_arg(args.list, int);
}

// The unsigned counterpart of SignedArgument, for o, u, x and X. The cut to the narrow type
// matters here too: -1 under "%hhx" prints as ff, not as ffffffff.
std::uintmax_t UnsignedArgument(Length length, Arguments& args) noexcept {
    switch (length) {
        case Length::hh:
            return static_cast<unsigned char>(va_arg(args.list, unsigned));
        case Length::h:
            return static_cast<unsigned short>(va_arg(args.list, unsigned));
        case Length::l:
            return va_arg(args.list, unsigned long);
        case Length::ll:
        case Length::L:
            return va_arg(args.list, unsigned long long);
        case Length::j:
            return va_arg(args.list, std::uintmax_t);
        case Length::z:
            return va_arg(args.list, std::size_t);
        case Length::t:
            return static_cast<std::make_unsigned_t<std::ptrdiff_t>>(
                va_arg(args.list, std::ptrdiff_t));
        case Length::none:
            break;
    }
    return va_arg(args.list, unsigned);
}

// `magnitude` in `base`; `hex_prefix` is written for a nonzero value under #.
void FormatInteger(Output& out, const Directive& directive, std::uintmax_t magnitude, bool negative,
                   unsigned base, bool upper, std::string_view hex_prefix) noexcept {
    const char* digit_set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    // Filled from the back, since the division yields the lowest digit first. A 64-bit value needs
    // at most 22 digits in base 8, the smallest base used here.
    char digits[64];
    char* end = digits + sizeof(digits);
    char* first = end;
    bool value_is_zero = magnitude == 0;
    // Zero under an explicit precision of 0 has no digits at all, so "%.0d" writes nothing but its
    // sign and padding. In all other cases the do loop gives zero its one digit.
    if (!(value_is_zero && directive.has_precision && directive.precision == 0)) {
        do {
            *--first = digit_set[magnitude % base];
            magnitude /= base;
        } while (magnitude != 0);
    }
    Field field;
    field.body = std::string_view(first, static_cast<std::size_t>(end - first));
    field.zeros_at = field.body.size();
    std::size_t min_digits = directive.has_precision ? directive.precision : 1;
    field.leading_zeros = min_digits > field.body.size() ? min_digits - field.body.size() : 0;
    field.prefix = SignOf(negative, directive);
    // Under # an octal number must begin with a 0, and one is added only where none is there yet:
    // 8 gives "010", and under "%#.3o" the precision has already put the 0 in front. The empty
    // body of a zero under "%#.0o" becomes "0" here.
    if (directive.alternate && base == 8 && field.leading_zeros == 0 &&
        (field.body.empty() || field.body[0] != '0')) {
        field.leading_zeros = 1;
    }
    // The prefix replaces the sign instead of joining it. Zero gets no prefix, so "%#x" of 0 is
    // "0".
    if (!hex_prefix.empty() && !value_is_zero) {
        field.prefix = hex_prefix;
    }
    // A precision switches the 0 flag off for integers: 7 under "%05.3d" is "  007", filled with
    // spaces.
    field.zero_pad = directive.zero && !directive.left && !directive.has_precision;
    Emit(out, directive, field);
}

void FormatIntegerConversion(Output& out, const Directive& directive, Arguments& args) noexcept {
    char c = directive.conversion;
    if (c == 'd' || c == 'i') {
        std::intmax_t value = SignedArgument(directive.length, args);
        // Negated as an unsigned number, because the smallest intmax_t has no positive counterpart
        // and negating it as signed would overflow.
        std::uintmax_t magnitude = value < 0
                                       ? std::uintmax_t{0} - static_cast<std::uintmax_t>(value)
                                       : static_cast<std::uintmax_t>(value);
        FormatInteger(out, directive, magnitude, value < 0, 10, false, "");
        return;
    }
    std::uintmax_t value = UnsignedArgument(directive.length, args);
    // The + and space flags apply to signed conversions alone, so they are cleared in a copy
    // before SignOf can see them.
    Directive unsigned_directive = directive;
    unsigned_directive.plus = unsigned_directive.space = false;
    bool hex = c == 'x' || c == 'X';
    std::string_view prefix = !directive.alternate || !hex ? "" : (c == 'X' ? "0X" : "0x");
    FormatInteger(out, unsigned_directive, value, false,
                  c == 'o' ? 8
                  : hex    ? 16
                           : 10,
                  c == 'X', prefix);
}

// ---- characters, strings, pointers ----

char NarrowWide(unsigned code) noexcept {
    // No code page is consulted: a code below 256 becomes the byte of that value. A negative
    // wchar_t, cast to unsigned by the callers, is far above 255 and gives '?'.
    return code < 256 ? static_cast<char>(code) : '?';
}

void FormatCharacter(Output& out, const Directive& directive, Arguments& args) noexcept {
    // A wint_t arrives promoted to int on every platform.
    int code = va_arg(args.list, int);
    char c = directive.length == Length::l ? NarrowWide(static_cast<unsigned>(code))
                                           : static_cast<char>(code);
    // The body has a fixed length of 1, so a NUL character is written and counted like any other.
    // Precision has no effect, and the 0 flag still pads with spaces because zero_pad stays false.
    Field field;
    field.body = std::string_view(&c, 1);
    field.zeros_at = 1;
    Emit(out, directive, field);
}

// Does its own padding instead of calling Emit, since Emit takes a body of narrow characters and
// this one is converted as it is written. `text` must not be null; FormatString passes L"(null)"
// in that case, which a precision shortens like any other text.
void FormatWideString(Output& out, const Directive& directive, const wchar_t* text) noexcept {
    std::size_t size = 0;
    // The precision is tested before the character is read, so a text of exactly that many
    // characters needs no terminator.
    while ((!directive.has_precision || size < directive.precision) && text[size] != L'\0') {
        ++size;
    }
    std::size_t pad = directive.width > size ? directive.width - size : 0;
    if (!directive.left) {
        out.repeat(' ', pad);
    }
    for (std::size_t i = 0; i < size; ++i) {
        out.put(NarrowWide(static_cast<unsigned>(text[i])));
    }
    if (directive.left) {
        out.repeat(' ', pad);
    }
}

void FormatString(Output& out, const Directive& directive, Arguments& args) noexcept {
    static constexpr std::string_view kNull = "(null)";
    if (directive.length == Length::l) {
        const wchar_t* text = va_arg(args.list, const wchar_t*);
        FormatWideString(out, directive, text != nullptr ? text : L"(null)");
        return;
    }
    const char* text = va_arg(args.list, const char*);
    std::string_view body = kNull;
    if (text != nullptr) {
        // Never read beyond the precision: the text need not be terminated there.
        std::size_t size = 0;
        while ((!directive.has_precision || size < directive.precision) && text[size] != '\0') {
            ++size;
        }
        body = std::string_view(text, size);
    } else if (directive.has_precision) {
        body = body.substr(0, directive.precision);
    }
    Field field;
    field.body = body;
    field.zeros_at = body.size();
    Emit(out, directive, field);
}

// Prints the address as lower-case hexadecimal after "0x". A null pointer is the value zero, for
// which FormatInteger drops the prefix, so a plain "%p" gives "0".
void FormatPointer(Output& out, const Directive& directive, Arguments& args) noexcept {
    auto value = reinterpret_cast<std::uintptr_t>(va_arg(args.list, const void*));
    Directive pointer_directive = directive;
    pointer_directive.alternate = true;
    FormatInteger(out, pointer_directive, value, false, 16, false, "0x");
}

// ---- floating point ----

// Beyond these precisions a double has only zeros: every double is a
// multiple of 2^-1074 (at most 1074 decimals) with at most 767 significant
// digits. Larger precisions are written as these plus zeros.
constexpr int kMaxFixedPrecision = 1080;
constexpr int kMaxScientificPrecision = 800;

// The text of one converted number, without sign or "0x". The largest double has 309 digits before
// the point; with the point and 1080 decimals that makes 1390 characters, so the buffer of 1480
// also has room for the one InsertPoint adds.
struct FloatText {
    char data[kMaxFixedPrecision + 400];
    std::size_t size = 0;
    std::size_t extra_zeros = 0;  // zeros that belong at the end of the mantissa

    std::string_view view() const noexcept { return std::string_view(data, size); }
    // The end of the digits, before an exponent (lower case, as converted;
    // 'e' is also a hexadecimal digit, so a 'p' decides first).
    std::size_t MantissaEnd() const noexcept {
        std::size_t at = view().find('p');
        if (at == std::string_view::npos) {
            at = view().find('e');
        }
        return at == std::string_view::npos ? size : at;
    }
    bool HasPoint() const noexcept { return view().find('.') != std::string_view::npos; }
};

// Converts with at most `limit` digits after the point and records the rest of the precision in
// extra_zeros. "%.900e" yields 800 digits here and 100 zeros, which Emit later inserts in front of
// the exponent.
void Convert(FloatText& text, double value, std::chars_format format, std::size_t precision,
             int limit) noexcept {
    int capped = static_cast<int>(std::min<std::size_t>(precision, limit));
    auto result = std::to_chars(text.data, text.data + sizeof(text.data), value, format, capped);
    text.size = static_cast<std::size_t>(result.ptr - text.data);
    text.extra_zeros = precision - static_cast<std::size_t>(capped);
}

// The decimal exponent of the first digit in the text of a scientific conversion.
int ExponentOf(const FloatText& text) noexcept {
    std::string_view v = text.view();
    std::size_t at = v.find('e');
    if (at == std::string_view::npos) {
        return 0;
    }
    const char* p = v.data() + at + 1;
    // std::from_chars accepts a minus sign but no plus, so the plus of "e+05" must be skipped or
    // the exponent would read as 0.
    if (*p == '+') {
        ++p;
    }
    int exponent = 0;
    std::from_chars(p, v.data() + v.size(), exponent);
    return exponent;
}

// Removes the zeros at the end of the fraction and a point left alone.
void StripFractionZeros(FloatText& text) noexcept {
    if (!text.HasPoint()) {
        return;
    }
    // Zeros held back by the limit are fraction zeros as well and go with the others.
    text.extra_zeros = 0;
    std::size_t end = text.MantissaEnd();
    std::size_t cut = end;
    // Stops at the point at the latest, which the test above has made sure is there.
    while (text.data[cut - 1] == '0') {
        --cut;
    }
    if (text.data[cut - 1] == '.') {
        --cut;
    }
    // Moves the exponent up to the shortened mantissa: "1.50000e+10" becomes "1.5e+10". In fixed
    // text there is no exponent and nothing is moved.
    std::copy(text.data + end, text.data + text.size, text.data + cut);
    text.size -= end - cut;
}

// Shifts the exponent back by one to make room: "1e+06" becomes "1.e+06". The copy runs backwards
// because source and target overlap. The text must not have a point yet.
void InsertPoint(FloatText& text) noexcept {
    std::size_t at = text.MantissaEnd();
    std::copy_backward(text.data + at, text.data + text.size, text.data + text.size + 1);
    text.data[at] = '.';
    ++text.size;
}

// %g: scientific when the exponent is below -4 or not below the precision.
void ConvertGeneral(FloatText& text, double value, const Directive& directive) noexcept {
    // The precision of %g counts significant digits, not decimals, and 0 counts as 1.
    std::size_t significant =
        directive.has_precision ? std::max<std::size_t>(directive.precision, 1) : 6;
    // The exponent is taken from the converted text because rounding can raise it: 999999.9 with 6
    // digits becomes "1.00000e+06", so its exponent is 6 and not 5, and the scientific form stays.
    Convert(text, value, std::chars_format::scientific, significant - 1, kMaxScientificPrecision);
    int exponent = ExponentOf(text);
    // With 6 digits, 100000 has exponent 5 and is converted again as fixed with 6 - 1 - 5 = 0
    // decimals. 0.0001 has exponent -4 and gets 9 decimals, "0.000100000", which is then stripped
    // to "0.0001".
    if (exponent >= -4 && static_cast<std::ptrdiff_t>(significant) > exponent) {
        std::size_t decimals =
            static_cast<std::size_t>(static_cast<std::ptrdiff_t>(significant) - 1 - exponent);
        Convert(text, value, std::chars_format::fixed, decimals, kMaxFixedPrecision);
    }
    if (!directive.alternate) {
        StripFractionZeros(text);
    }
}

// Without a precision, std::to_chars writes as many hexadecimal digits as the exact value needs,
// not six decimals. It writes no "0x"; FormatFloat adds that to the prefix.
void ConvertHex(FloatText& text, double value, const Directive& directive) noexcept {
    char* first = text.data;
    char* last = text.data + sizeof(text.data);
    std::to_chars_result result{};
    if (directive.has_precision) {
        int capped =
            static_cast<int>(std::min<std::size_t>(directive.precision, kMaxScientificPrecision));
        result = std::to_chars(first, last, value, std::chars_format::hex, capped);
        text.extra_zeros = directive.precision - static_cast<std::size_t>(capped);
    } else {
        result = std::to_chars(first, last, value, std::chars_format::hex);
    }
    text.size = static_cast<std::size_t>(result.ptr - first);
}

void FormatFloat(Output& out, const Directive& directive, Arguments& args) noexcept {
    // A long double must be fetched as such, but is then narrowed, so digits beyond a double's
    // precision are lost. A float arrives promoted to double.
    double value = directive.length == Length::L
                       ? static_cast<double>(va_arg(args.list, long double))
                       : va_arg(args.list, double);
    char kind = static_cast<char>(directive.conversion | 0x20);  // lower case
    bool upper = directive.conversion != kind;
    // The digits are made from the absolute value and the sign goes into the prefix, so that
    // padding zeros can stand between them. The sign comes from signbit and not from a comparison,
    // so -0.0 keeps its minus.
    double magnitude = std::fabs(value);

    FloatText text;
    std::string_view sign = SignOf(std::signbit(value), directive);
    // Room for one sign character and "0x".
    char prefix[3] = {};
    std::size_t prefix_size = sign.size();
    std::copy(sign.begin(), sign.end(), prefix);
    Field field;
    // Infinity and NaN take neither precision nor # and leave zero_pad false, so "%05f" of
    // infinity is "  inf" and not "00inf".
    if (!std::isfinite(magnitude)) {
        std::string_view word = std::isnan(magnitude) ? "nan" : "inf";
        std::copy(word.begin(), word.end(), text.data);
        text.size = word.size();
    } else {
        std::size_t precision = directive.has_precision ? directive.precision : 6;
        if (kind == 'f') {
            Convert(text, magnitude, std::chars_format::fixed, precision, kMaxFixedPrecision);
        } else if (kind == 'e') {
            Convert(text, magnitude, std::chars_format::scientific, precision,
                    kMaxScientificPrecision);
        } else if (kind == 'g') {
            ConvertGeneral(text, magnitude, directive);
        } else {
            ConvertHex(text, magnitude, directive);
            prefix[prefix_size++] = '0';
            prefix[prefix_size++] = 'x';
        }
        // Under # a point is written even if no digit follows it: 3 under "%#.0f" is "3.".
        if (directive.alternate && !text.HasPoint()) {
            InsertPoint(text);
        }
        // Unlike for integers, a precision does not switch the 0 flag off here.
        field.zero_pad = directive.zero && !directive.left;
    }
    // Must come before the change to upper case, because MantissaEnd looks for a lower-case 'p' or
    // 'e'.
    field.zeros_at = text.MantissaEnd();
    if (upper) {
        auto to_upper = [](char c) {
            return c >= 'a' && c <= 'z' ? static_cast<char>(c - 0x20) : c;
        };
        std::transform(text.data, text.data + text.size, text.data, to_upper);
        std::transform(prefix, prefix + prefix_size, prefix, to_upper);
    }
    field.prefix = std::string_view(prefix, prefix_size);
    field.body = text.view();
    field.trailing_zeros = text.extra_zeros;
    Emit(out, directive, field);
}

// ---- directives: %, flags, width, precision, length, conversion ----

void ReadFlags(const char*& p, Directive& directive) noexcept {
    // Flags may come in any order and repeat. Since a 0 is consumed here, "%08d" reads as the 0
    // flag and a width of 8. The first other character, the terminator included, ends the loop and
    // is left for the next reader.
    for (;; ++p) {
        switch (*p) {
            case '-':
                directive.left = true;
                break;
            case '+':
                directive.plus = true;
                break;
            case ' ':
                directive.space = true;
                break;
            case '#':
                directive.alternate = true;
                break;
            case '0':
                directive.zero = true;
                break;
            default:
                return;
        }
    }
}

// A '*' takes its int from the arguments at once, so the order is width, precision, then the value
// itself.
void ReadWidthAndPrecision(const char*& p, Directive& directive, Arguments& args) noexcept {
    if (*p == '*') {
        ++p;
        // Held in a long long so that the smallest int can be negated without overflow. A negative
        // width means left alignment in its absolute value.
        long long width = va_arg(args.list, int);
        if (width < 0) {
            directive.left = true;
            width = -width;
        }
        directive.width = std::min(static_cast<std::size_t>(width), kMaxFieldNumber);
    } else {
        directive.width = ReadNumber(p);
    }
    if (*p != '.') {
        return;
    }
    ++p;
    directive.has_precision = true;
    if (*p == '*') {
        ++p;
        int precision = va_arg(args.list, int);
        // A negative precision from the arguments counts as none given, so the conversion's
        // default applies.
        directive.has_precision = precision >= 0;
        directive.precision = precision >= 0 ? static_cast<std::size_t>(precision) : 0;
    } else {
        directive.precision = ReadNumber(p);
    }
}

void ReadLength(const char*& p, Directive& directive) noexcept {
    auto take = [&p](char c) {
        if (*p == c) {
            ++p;
            return true;
        }
        return false;
    };
    // The doubled letters are tried by a second take, so "hh" is not read as h followed by an
    // unknown conversion 'h'. Without a length letter, `length` stays none and p does not move.
    if (take('h')) {
        directive.length = take('h') ? Length::hh : Length::h;
    } else if (take('l')) {
        directive.length = take('l') ? Length::ll : Length::l;
    } else if (take('j')) {
        directive.length = Length::j;
    } else if (take('z')) {
        directive.length = Length::z;
    } else if (take('t')) {
        directive.length = Length::t;
    } else if (take('L')) {
        directive.length = Length::L;
    }
}

// Formats one conversion; false when the conversion is unknown.
bool FormatConversion(Output& out, const Directive& directive, Arguments& args) noexcept {
    static constexpr std::string_view kIntegers = "diouxX";
    static constexpr std::string_view kFloats = "fFeEgGaA";
    char c = directive.conversion;
    if (kIntegers.find(c) != std::string_view::npos) {
        FormatIntegerConversion(out, directive, args);
    } else if (kFloats.find(c) != std::string_view::npos) {
        FormatFloat(out, directive, args);
    } else if (c == 'c') {
        FormatCharacter(out, directive, args);
    } else if (c == 's') {
        FormatString(out, directive, args);
    } else if (c == 'p') {
        FormatPointer(out, directive, args);
    } else if (c == 'n') {
        // The pointer is consumed so that later arguments stay in step, but nothing is stored
        // through it.
        va_arg(args.list, void*);
    } else if (c == '%') {
        // Flags, width and precision have no effect: "%5%" writes a single '%'.
        out.put('%');
    } else {
        return false;
    }
    return true;
}

}  // namespace

// Writes at most size - 1 characters and a terminating NUL, and returns how many were written. A
// text cut short therefore returns size - 1, not the full length as snprintf would. Without a
// buffer, or with size 0, nothing is written and the result is 0.
std::size_t FormatInto(char* out, std::size_t size, const char* format, va_list args) noexcept {
    if (out == nullptr || size == 0) {
        return 0;
    }
    Output output(out, size - 1);
    Arguments arguments;
    // Works on a copy, so the caller's list does not advance; the caller still has to end its own.
    va_copy(arguments.list, args);
    const char* p = format != nullptr ? format : "";
    while (*p != '\0') {
        if (*p != '%') {
            output.put(*p++);
            continue;
        }
        // Remembered so that a directive that turns out to be unknown can be written out as it
        // stood.
        const char* start = p++;
        Directive directive;
        ReadFlags(p, directive);
        ReadWidthAndPrecision(p, directive, arguments);
        ReadLength(p, directive);
        directive.conversion = *p;
        // p moves past the conversion character only on success. Otherwise it stays there and the
        // loop copies that character as ordinary text: "%5y" writes "%5", then "y". At the end of
        // the format the loop stops, so "50%" comes out whole.
        if (directive.conversion != '\0' && FormatConversion(output, directive, arguments)) {
            ++p;
            continue;
        }
        // Unknown or unfinished: the text stands as written.
        output.put(std::string_view(start, static_cast<std::size_t>(p - start)));
    }
    va_end(arguments.list);
    out[output.written()] = '\0';
    return output.written();
}

}  // namespace ks::text
