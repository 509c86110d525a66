// A file one of our writers has open for writing is marked so, from before
// its open to after a close that wrote every change out: "<file>.writing"
// beside the data file, made and removed while the writer holds its turn
// (writerturns.h). A writer killed, or one whose close failed, leaves its
// mark behind with nobody holding the turn. Its file may then hold part of
// what it wrote: an alternate key's entry moved to a value its record does
// not hold, say, which reads by the record's own value pass over without a
// word. So before anything of ours opens the file again (or reads a handle
// kept open by an alternate key), a mark whose writer is gone has the whole
// file held against its keys (wholefilecheck.h): while it is damaged the
// file is refused, once it is sound the mark goes.
#pragma once

namespace ks::mfbridge {

// After the writer's turn of `fcd` was taken, before its open: false where
// the mark cannot be made.
bool MarkWriting(const unsigned char* fcd) noexcept;

// After a close of `fcd` that wrote the file out, or an open for writing
// that failed: the mark goes. Nothing where `fcd` holds no writer's turn.
void UnmarkWriting(const unsigned char* fcd) noexcept;

// Where the file of `fcd` holds the mark of a writer that is gone (its turn
// free, or held by `fcd` itself, whose own mark is not made yet): the
// damage the whole file's check found, the status byte after '9'; 0 where
// it found none (the mark then goes), where nothing could be read (the
// mark stays), or where there is no such mark. A mark whose turn another
// handle holds is that writer's, alive: the file is read as it is.
unsigned char DamageLeftBehind(const unsigned char* fcd) noexcept;

// After the file of `fcd` was deleted: its mark goes with it.
void RemoveWritingMark(const unsigned char* fcd) noexcept;

}  // namespace ks::mfbridge
