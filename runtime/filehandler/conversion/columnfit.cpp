// Whether the column a WRITE or REWRITE sends a field to keeps the field's value as it is.
#include "runtime/filehandler/conversion/columnfit.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "lib/cobol/decimal.h"
#include "lib/cobol/fieldcodec.h"
#include "lib/cobol/fieldtypes.h"
#include "runtime/filehandler/conversion/convert.h"

namespace ks::fh {

using namespace ks::cobol;

namespace {

// SQLite keeps a number with decimals as a double, and its driver gives a
// double back with 15 significant digits.
constexpr int kSqliteDigits = 15;

// The value without trailing zeros in its digits.
Decimal Normalized(Decimal value) {
    // The digits 1500 with exponent 0 become 15 with exponent 2, and 150 with exponent -2 (1.50)
    // becomes 15 with exponent -1, so equal numbers end up with equal digits and exponents.
    while (value.count > 0 && value.digits[static_cast<size_t>(value.count - 1)] == '0') {
        --value.count;
        ++value.exponent;
    }
    // A zero may carry an exponent or a minus sign; both are reset so that 0, -0 and 0.00 compare
    // equal in SameNumber.
    if (value.is_zero()) {
        value.exponent = 0;
        value.negative = false;
    }
    return value;
}

// Compares by value, not by spelling: 1.50 equals 1.5. The counts are compared before the digits,
// so std::equal stays within the digits that y uses.
bool SameNumber(const Decimal& a, const Decimal& b) {
    Decimal x = Normalized(a);
    Decimal y = Normalized(b);
    return x.negative == y.negative && x.count == y.count && x.exponent == y.exponent &&
           std::equal(x.digits.begin(), x.digits.begin() + x.count, y.digits.begin());
}

// Trailing zeros do not count: 1.50 has one fraction digit, and 1500, whose exponent becomes 2,
// has none.
int FractionDigits(const Decimal& value) {
    Decimal n = Normalized(value);
    return n.exponent < 0 ? -n.exponent : 0;
}

// 123.45 is five digits with exponent -2 and gives 3. 0.05 is one digit with exponent -2, and its
// sum of -1 is raised to 0.
int IntegerDigits(const Decimal& value) {
    Decimal n = Normalized(value);
    return std::max(n.count + n.exponent, 0);
}

bool IsIntegerCType(std::int16_t c_type) {
    return c_type == SQL_C_STINYINT || c_type == SQL_C_SSHORT || c_type == SQL_C_SLONG ||
           c_type == SQL_C_SBIGINT || c_type == SQL_C_BIT;
}

std::string Column(const FHFIELD& field) {
    return "\"" + field.column + "\"";
}

// The exact value of a numeric field, or nothing for a field that holds no
// number (the conversion reports that on its own).
std::optional<Decimal> FieldNumber(const FHFIELD& field, std::span<const KSBYTE_T> bytes) {
    Decimal value;
    switch (FormOf(field.type, bytes.size())) {
        case FieldForm::kBinary:
        case FieldForm::kDisplay:
        case FieldForm::kPacked:
            if (ReadNumericField(field.type, bytes, value) != ConvertStatus::kOk) {
                return std::nullopt;
            }
            // The field's digits hold no decimal point: 12345 in a field of scale 2 means 123.45,
            // so the exponent drops by the scale. Float and text fields carry their own point and
            // skip this step.
            value.exponent -= field.scale;
            return value;
        case FieldForm::kFloat:
            if (DecimalOfDouble(ReadFloatField(field.type, bytes), value) != ConvertStatus::kOk) {
                return std::nullopt;
            }
            return value;
        case FieldForm::kText: {
            std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
            if (ParseDecimal(text, value) != ConvertStatus::kOk) {
                return std::nullopt;
            }
            return value;
        }
        case FieldForm::kOther:
            break;
    }
    return std::nullopt;
}

// The number the database gives back for the slot's value; nothing when
// the slot holds none.
std::optional<Decimal> ReturnedNumber(const FHFILE& file, const FHFIELD& field,
                                      const FHVALUE& slot, std::optional<std::string>& reason) {
    // The answer is worked out from the slot alone; the database is not asked. An empty result
    // lets the value pass in ColumnChangesValue, while a `reason` set on the way refuses it even
    // if a number is returned.
    Decimal back;
    if (IsIntegerCType(slot.c_type)) {
        std::int64_t integer = slot.c_type == SQL_C_STINYINT ? slot.Get<SQLSCHAR>()
                               : slot.c_type == SQL_C_SSHORT ? slot.Get<SQLSMALLINT>()
                               : slot.c_type == SQL_C_SLONG  ? slot.Get<SQLINTEGER>()
                               : slot.c_type == SQL_C_BIT    ? slot.Get<unsigned char>()
                                                             : slot.Get<std::int64_t>();
        return DecimalOfInteger(integer);
    }
    // Widening a float to a double is exact, so digits lost when the slot was filled are still
    // missing here and ReadGivesBack can see the difference.
    if (slot.c_type == SQL_C_FLOAT) {
        if (DecimalOfDouble(static_cast<double>(slot.Get<float>()), back) != ConvertStatus::kOk) {
            return std::nullopt;
        }
        return back;
    }
    if (slot.c_type == SQL_C_DOUBLE) {
        double sent = slot.Get<double>();
        if (file.dbms_kind == DbmsKind::kSqlite) {
            // Its driver gives a double back as the text of 15 digits.
            char text[32];
            // A double such as 0.30000000000000004 comes back as 0.3. The buffer is large enough:
            // a sign, 15 digits, a point and an exponent such as e-308 take 22 characters.
            int length = std::snprintf(text, sizeof text, "%.*g", kSqliteDigits, sent);
            if (length <= 0 || ParseDecimal(std::string_view(text, static_cast<size_t>(length)),
                                            back) != ConvertStatus::kOk) {
                return std::nullopt;
            }
            return back;
        }
        if (DecimalOfDouble(sent, back) != ConvertStatus::kOk) {
            return std::nullopt;
        }
        return back;
    }
    // Text is judged as a number only for a DECIMAL or NUMERIC column; a number sent as text to
    // another column gives no result here and so is not compared.
    if (slot.c_type != SQL_C_CHAR || !IsDecimalColumn(field) || slot.buffer.empty() ||
        slot.indicator < 0) {
        return std::nullopt;
    }
    std::string_view text(slot.buffer.data(),
                          std::min(static_cast<size_t>(slot.indicator), slot.buffer.size()));
    if (ParseDecimal(text, back) != ConvertStatus::kOk) {
        return std::nullopt;
    }
    if (file.dbms_kind == DbmsKind::kSqlite) {
        // Both conditions must hold: 12345678901234.56 has 16 digits and decimals and is refused,
        // while a number without decimals passes this test whatever its length.
        if (FractionDigits(back) > 0 && Normalized(back).count > kSqliteDigits) {
            reason = "The value has more than 15 significant digits and decimals, which SQLite "
                     "keeps only as a double, for the column " +
                     Column(field);
        }
        return back;
    }
    // Without a usable size and scale for the column there is nothing to measure against, so the
    // number is taken to come back as sent.
    if (field.column_size <= 0 || field.decimal_digits < 0) {
        return back;
    }
    // A column of size 9 with 2 decimals has room for 7 integer digits, so 12345678 is refused
    // here. The next test refuses 1.255 for that column but not 1.250, since trailing zeros are
    // not counted.
    if (IntegerDigits(back) > field.column_size - field.decimal_digits) {
        reason = "The value has more digits before the decimal point than the column " +
                 Column(field) + " holds";
    } else if (FractionDigits(back) > field.decimal_digits) {
        reason = "The value has more decimals than the column " + Column(field) + " keeps";
    }
    return back;
}

// True when a READ stores the database's number `back` into the field as
// the bytes it holds now (its exact value `exact`).
bool ReadGivesBack(const FHFIELD& field, FieldForm form, std::span<const KSBYTE_T> bytes,
                   const Decimal& exact, Decimal back) {
    if (form == FieldForm::kFloat) {
        double stored = 0;
        double held = ReadFloatField(field.type, bytes);
        if (!ScaledDouble(back, 0, stored)) {
            return false;
        }
        // A COMP-1 field holds only a float, so both sides are narrowed first; otherwise digits
        // that the field cannot hold anyway would count as a change.
        return field.type == kComp1 ? static_cast<float>(stored) == static_cast<float>(held)
                                    : stored == held;
    }
    if (form != FieldForm::kText) {
        // Rounded to the field's scale, as the READ rounds it.
        if (RoundToInteger(back, field.scale) != ConvertStatus::kOk) {
            return false;
        }
        // Undoes the shift made by the rounding. With scale 2, a returned 1.2300000190734863
        // rounds to 123 and becomes 1.23 again, so a float column is accepted when its error
        // vanishes at the field's scale.
        back.exponent -= field.scale;
    }
    return SameNumber(exact, back);
}

std::optional<std::string> TextChanged(const FHFILE& file, const FHFIELD& field,
                                       const FHVALUE& slot, std::span<const KSBYTE_T> bytes) {
    // One zero byte anywhere in the field is enough, trailing ones included, and this holds for
    // every database and text conversion because it comes before the exits below.
    if (std::find(bytes.begin(), bytes.end(), KSBYTE_T{0}) != bytes.end()) {
        return "The field holds low-values, which the text column " + Column(field) +
               " does not keep";
    }
    // The length is checked only for CHAR and VARCHAR columns of known size whose text was sent
    // unconverted; SQLite is left out.
    bool sized = field.sql_type == SQL_CHAR || field.sql_type == SQL_VARCHAR;
    if (!sized || field.column_size <= 0 || field.text_conversion != 0 ||
        file.dbms_kind == DbmsKind::kSqlite || slot.indicator < 0) {
        return std::nullopt;
    }
    std::string_view text(slot.buffer.data(),
                          std::min(static_cast<size_t>(slot.indicator), slot.buffer.size()));
    // Trailing blanks do not count as content: "AB" padded to ten bytes still fits a column of
    // size 2.
    while (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
    if (text.size() > static_cast<size_t>(field.column_size)) {
        return "The text is longer than the column " + Column(field) + " (" +
               std::to_string(field.column_size) + " characters)";
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> ColumnChangesValue(const FHFILE& file, const FHFIELD& field,
                                              const FHVALUE& slot,
                                              std::span<const KSBYTE_T> record) {
    if (slot.is_null()) {
        return std::nullopt;
    }
    // A field beyond the record is not reported here; FieldToValue already fails for it with
    // kOutsideRecord.
    auto bytes = FieldValueBytes(field, record);
    if (!bytes) {
        return std::nullopt;
    }
    FieldForm form = FormOf(field.type, bytes->size());
    // A text field bound for a DECIMAL column is not handled here: it goes on to be compared as a
    // number.
    if (form == FieldForm::kText && slot.c_type == SQL_C_CHAR && !IsDecimalColumn(field)) {
        return TextChanged(file, field, slot, *bytes);
    }
    if (form == FieldForm::kOther || (form == FieldForm::kText && slot.c_type == SQL_C_BINARY)) {
        return std::nullopt;
    }
    std::optional<Decimal> exact = FieldNumber(field, *bytes);
    std::optional<std::string> reason;
    std::optional<Decimal> back = ReturnedNumber(file, field, slot, reason);
    // A reason found on the way wins. When there is none but either number is missing, the empty
    // `reason` is returned and the value passes.
    if (reason || !exact || !back) {
        return reason;
    }
    // For an integer column the slot already holds a whole number, so a field with 12.50 differs
    // from it and is refused, while 12.00 compares equal and passes.
    if (ReadGivesBack(field, form, *bytes, *exact, *back)) {
        return std::nullopt;
    }
    return "The column " + Column(field) + " does not keep the value exactly (" +
           (IsIntegerCType(slot.c_type) ? "an integer column drops decimals"
                                        : "a floating-point column rounds it") +
           ")";
}

}  // namespace ks::fh
