// Helpers shared by the parts of the parser.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "generator/schema/copybook/parser_state.h"

namespace ks::cobol {

// Nesting bound for copybooks; a deeper nest is taken as a loop.
constexpr size_t kMaxCopybookDepth = 64;
// Copybooks opened in one parse; more are taken as a runaway expansion
// (copybooks that each copy the next several times).
constexpr size_t kMaxCopybooksOpened = 10000;
// Copybook names longer than this are not looked up.
constexpr size_t kMaxCopybookName = 255;

CBLREADER* InnermostReader(CBLPARSER* p);
const CBLTOKEN& token(const CBLPARSER* p);
int32_t TokenClass(const CBLPARSER* p);
// The token after the current one, read ahead.
const CBLTOKEN& PeekToken(CBLPARSER* p);
// Reads the picture string that follows PIC or PICTURE into the current token.
void NextPicture(CBLPARSER* p);

// The file path of a copybook, or empty; `including` is the source that holds
// the COPY statement.
std::string FindCopybook(const CBLPARSER* p, const std::string& name, bool literal,
                         const std::string& including);

// The canonical form of a path, to tell whether two paths name one file.
std::string FileIdentity(const std::string& path);

void message(CBLPARSER* p, const CBLTOKEN& at, std::string text);
// A message about something passed over that loses nothing of the source.
void note(CBLPARSER* p, const CBLTOKEN& at, std::string text);

// The value of a token that is an unsigned integer, if it fits 32 bits.
std::optional<int32_t> IntegerValue(const CBLTOKEN& t);
bool IsLevelNumber(int32_t level);
// True when the current token is a level number at the start of its line
// followed by a data name, FILLER or PICTURE: an entry that begins where the
// one before it lacks its period.
bool StartsEntry(CBLPARSER* p);
// Passes over tokens up to and including the next period. An FD, a SELECT or
// a new data description entry met on the way ends the sentence early (the
// entry with a message about the missing period). The current token is passed
// over whatever it is, unless `consume_first` is false.
void SkipSentence(CBLPARSER* p, bool consume_first = true);

// Passes over periods that end no entry (such as the period of a COPY
// statement whose copybook is not copied).
void SkipStrayPeriods(CBLPARSER* p);

CBLNODE* AppendNode(CBLPARSER* p, int32_t kind, const CBLTOKEN& at);

// Qualified names: the data name first, then its qualifiers.
std::vector<std::string> ReadQualifiedName(CBLPARSER* p, bool* valid);
// The first data item in list order with that name whose enclosing items hold
// the qualifiers in their order; `within` narrows the search to the items
// below that node first.
CBLNODE* ResolveName(const CBLPARSER* p, const std::vector<std::string>& qualified,
                     const CBLNODE* within);
CBLNODE* OutermostItem(CBLNODE* item);
CBLNODE* FindConstant(const CBLPARSER* p, const std::string& name);

// Entries.
void ParseSelect(CBLPARSER* p);
void ParseFileDescription(CBLPARSER* p);
// A data description entry at the current level number, at `offset` unless
// it redefines another item; returns the offset just past it (`offset` for an
// entry that allocates nothing).
int64_t ParseEntry(CBLPARSER* p, CBLNODE* parent, int64_t offset);
void ParseRenames(CBLPARSER* p, CBLNODE* parent);
// A level-78 entry.
void ParseConstant(CBLPARSER* p, int64_t offset);
// The rest of "01 name CONSTANT [IS GLOBAL] AS value." after the name; the
// current token is CONSTANT.
void ParseConstantEntry(CBLPARSER* p, const CBLTOKEN& at, const std::string& name, int64_t offset);
// True for a token that names a data item: a word, or one of the few
// keywords of this parser that are no reserved words of COBOL (PREVIOUS).
bool IsDataName(const CBLTOKEN& t);
void ResolveKeys(CBLPARSER* p);
// Slack bytes before SYNCHRONIZED items of every record that holds one.
void AlignSynchronizedItems(CBLPARSER* p);

// Sizes stay within 32 bits; a larger value is cut with one message.
int32_t ClampSize(CBLPARSER* p, int64_t value, const CBLTOKEN& at);

}  // namespace ks::cobol
