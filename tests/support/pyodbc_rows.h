// The rows of a query as python3-pyodbc reads them: how the tests check
// what a program left in a real database through a second, independent
// client.
#pragma once

#include <cstdlib>
#include <string>

#include "tests/support/scratch_files.h"

namespace ks::test {

// The rows `query` gives on `connection` as python3-pyodbc reads them, one
// line each, values between "|", bytes in hexadecimal and NULL as "-"; the
// script and its output lie in `directory`. A failure gives its message.
// A statement without rows (a DROP after the check) gives nothing.
inline std::string PyodbcRows(const std::string& connection, const std::string& query,
                              const std::string& directory) {
    const std::string script = directory + "/rows.py";
    const std::string output = directory + "/rows.out";
    WriteFileBytes(script,
                   "import os, pyodbc\n"
                   "connection = pyodbc.connect(os.environ['QG_CONNECT'], autocommit=True)\n"
                   // PostgreSQL's ANSI driver gives text only as SQL_C_CHAR.
                   "connection.setdecoding(pyodbc.SQL_CHAR, encoding='utf-8')\n"
                   "connection.setdecoding(pyodbc.SQL_WCHAR, encoding='utf-8',\n"
                   "                       ctype=pyodbc.SQL_CHAR)\n"
                   "def shown(v):\n"
                   "    return '-' if v is None else v.hex() if isinstance(v, bytes) else str(v)\n"
                   "cursor = connection.cursor().execute(os.environ['QG_QUERY'])\n"
                   "for row in cursor if cursor.description else []:\n"
                   "    print('|'.join(shown(v) for v in row))\n");
    const std::string run = "QG_CONNECT='" + connection + "' QG_QUERY='" + query +
                            "' /usr/bin/python3 '" + script + "' > '" + output + "' 2>&1";
    const int status = std::system(run.c_str());
    return (status == 0 ? "" : "python3 failed: ") + ReadFileBytes(output);
}

}  // namespace ks::test
