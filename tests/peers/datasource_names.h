// The names the "DataSource" service gives: a rule of the server's own,
// unlike the client's local one, so that a test sees which side named.
//
// A file of table T in schema S, file type n: "t<n>_" and "s.t", S and T in
// lower case with every character but a letter or digit as "-" ("t<n>_t"
// without a schema); ORDER LINES of file type 7 is "t7_order-lines". The
// table of a file: its whole last name, extension too, in upper case with
// "." and "-" as "_"; "data/orders.dat" is ORDERS_DAT. A directory or file
// that leaves the root, or a table name holding "*", is refused with
// "HY000"; the fault "oversized" pads every name to 2000 characters.
#pragma once

#include "tests/peers/session.h"

namespace ks::peers {

// Request 1: the directory, schema, table and file type; the file name and
// the messages of `queue`.
void AnswerFileNameOfTable(Session& session, Reply& reply, DBCHANDLE queue);
// Request 2: the file and file type; the table name and the messages.
void AnswerTableOfFileName(Session& session, Reply& reply, DBCHANDLE queue);

}  // namespace ks::peers
