// COBOL data names made from SQL names.
#pragma once

#include <string>
#include <string_view>

namespace ks::cobolgen {

// The longest COBOL data name the generator writes.
inline constexpr std::size_t kCobolNameMax = 30;
// Where a name is cut before a suffix is made part of it.
inline constexpr std::size_t kCutBeforeSuffix = 31;

// Whether `word` (upper case) is a word the compiler does not take as a data
// name.
bool IsReservedWord(std::string_view word);

// The COBOL data name of `name` followed by `suffix`: every character that
// is not an ASCII letter or digit becomes "-", letters are upper-cased, a
// reserved word or a name without a letter gets "-FIELD", the name is cut so
// that name and suffix fit in 30 characters (a "-" left at the cut before a
// suffix beginning with "-" is dropped), and "-" at either end of the result
// is dropped.
std::string MakeCobolName(std::string_view name, std::string_view suffix = {});

}  // namespace ks::cobolgen
