#!/usr/bin/python3
"""The four workloads of odbc_bench through pyodbc, on the driver and on
SQLite's ODBC driver in the same run, the drivers taking turns each round:
every row of BENCH fetched (pyodbc reads each value with SQLGetData),
prepared point lookups by key (pyodbc keeps a statement prepared while its
text stays the same), rows inserted with parameters, committed once, and
the same rows updated by key with parameters, committed once; and a LEFT
OUTER JOIN of 200 rows of BENCH to BENCH on its non-key column QTY (99 of
them match rows/1000 rows each, the others none). Lookups are also made as
statements of their own (the key in the text, as isql and reports send
them: "direct"), and both forms again while a second connection inserts a
row into BENCH as they begin and every second after ("lookup+w",
"direct+w"; its rows are deleted after), each on a connection with
autocommit on.

    odbc_bench.py [--rows N] [--lookups N] [--inserts N] [--rounds N]
                  [--ours-clause TEXT] <our connection> <peer connection>
"""
import argparse
import decimal
import random
import sys
import threading
import time

import pyodbc

COLUMNS = "ID, NAME, AMOUNT, QTY, CODE"
LABELS = ("ours", "sqlite")


def row_of(n):
    """The values of row n, as odbc_bench makes them."""
    amount = "%d.%02d" % ((n * 37) % 10000000 // 100, n % 100)
    return (n, "Customer %09d" % n, amount, n % 1000, "C%07d" % (n % 10000000))


def create_table(table, clause):
    return ("CREATE TABLE %s (ID INTEGER NOT NULL, NAME CHAR(30), AMOUNT DECIMAL(9,2),"
            " QTY INTEGER, CODE CHAR(8), PRIMARY KEY (ID)%s)" % (table, clause))


def same_row(row, expected):
    """Texts without trailing blanks, amounts as numbers (SQLite gives
    "37" for 37.00)."""
    return (row[0] == expected[0] and row[1].rstrip() == expected[1]
            and decimal.Decimal(str(row[2])) == decimal.Decimal(expected[2])
            and row[3] == expected[3] and row[4].rstrip() == expected[4])


# The outer rows of the join, and the QTY each looks for: 901-999 match,
# 1000-1100 do not.
JOIN_OUTER = 200
JOIN_TEXT = ("SELECT a.ID, b.ID FROM BENCH a LEFT OUTER JOIN BENCH b ON b.QTY = a.ID + 900"
             " WHERE a.ID <= %d" % JOIN_OUTER)


def join_rows(rows):
    """The rows the join returns over BENCH of `rows` rows, and how many of
    them have no match."""
    count = 0
    unmatched = 0
    for outer in range(1, JOIN_OUTER + 1):
        qty = outer + 900
        matches = (rows - qty) // 1000 + 1 if qty < 1000 and qty <= rows else 0
        count += max(matches, 1)
        unmatched += matches == 0
    return count, unmatched


def left_join(connection, rows):
    cursor = connection.cursor()
    cursor.execute(JOIN_TEXT)
    count = 0
    unmatched = 0
    for row in cursor:
        count += 1
        unmatched += row[1] is None
    cursor.close()
    if (count, unmatched) != join_rows(rows):
        sys.exit("the join gave %d rows (%d unmatched), not %d (%d)"
                 % ((count, unmatched) + join_rows(rows)))


def fetch_all(connection, rows):
    cursor = connection.cursor()
    cursor.execute("SELECT %s FROM BENCH" % COLUMNS)
    count = 0
    ids = 0
    for row in cursor:
        count += 1
        ids += row[0]
    cursor.close()
    if count != rows or ids != rows * (rows + 1) // 2:
        sys.exit("the scan read %d rows (ids summing to %d), not %d" % (count, ids, rows))


def lookups(connection, rows, count):
    cursor = connection.cursor()
    draw = random.Random(7)
    text = "SELECT %s FROM BENCH WHERE ID = ?" % COLUMNS
    for _ in range(count):
        key = draw.randrange(rows) + 1
        cursor.execute(text, key)
        row = cursor.fetchone()
        if row is None or not same_row(row, row_of(key)):
            sys.exit("lookup of %d found %r" % (key, row))
        cursor.fetchall()
    cursor.close()


def direct_lookups(connection, rows, count):
    cursor = connection.cursor()
    draw = random.Random(7)
    for _ in range(count):
        key = draw.randrange(rows) + 1
        cursor.execute("SELECT %s FROM BENCH WHERE ID = %d" % (COLUMNS, key))
        row = cursor.fetchone()
        if row is None or not same_row(row, row_of(key)):
            sys.exit("lookup of %d found %r" % (key, row))
        cursor.fetchall()
    cursor.close()


class Writer:
    """A second connection inserting a row into BENCH past its last row as
    `work` begins and every second while it runs; the rows go again after."""

    def __init__(self, connect, rows):
        self.connection = pyodbc.connect(connect, autocommit=True)
        self.rows = rows
        self.stop = threading.Event()
        self.written = 0
        self.failure = None

    def loop(self):
        text = "INSERT INTO BENCH (%s) VALUES (?, ?, ?, ?, ?)" % COLUMNS
        cursor = self.connection.cursor()
        try:
            # The first row goes in at once: a run shorter than a second
            # still reads right after a write.
            while True:
                self.written += 1
                cursor.execute(text, row_of(self.rows + self.written))
                if self.stop.wait(1.0):
                    break
        except pyodbc.Error as error:
            self.failure = error
        cursor.close()

    def during(self, work):
        thread = threading.Thread(target=self.loop)
        thread.start()
        try:
            return timed(work)
        finally:
            self.stop.set()
            thread.join()
            self.connection.cursor().execute(
                "DELETE FROM BENCH WHERE ID > %d" % self.rows).close()
            self.connection.close()
            if self.failure is not None:
                sys.exit("the writer failed: %s" % self.failure)


def insert(connection, table, count):
    cursor = connection.cursor()
    text = "INSERT INTO %s (%s) VALUES (?, ?, ?, ?, ?)" % (table, COLUMNS)
    for n in range(1, count + 1):
        cursor.execute(text, row_of(n))
    connection.commit()
    cursor.close()


def update(connection, table, count):
    cursor = connection.cursor()
    keys = list(range(1, count + 1))
    random.Random(11).shuffle(keys)
    text = "UPDATE %s SET QTY = ? WHERE ID = ?" % table
    for key in keys:
        cursor.execute(text, -key, key)
        if cursor.rowcount != 1:
            sys.exit("the update of %d touched %d rows" % (key, cursor.rowcount))
    connection.commit()
    updated = cursor.execute("SELECT COUNT(*) FROM %s WHERE QTY = 0 - ID" % table).fetchone()[0]
    cursor.close()
    if updated != count:
        sys.exit("%d rows of %d hold their new quantity" % (updated, count))


def run_ignoring_failure(connection, text):
    try:
        connection.cursor().execute(text).close()
    except pyodbc.Error:
        pass


def timed(work):
    start = time.perf_counter()
    work()
    return time.perf_counter() - start


def report(name, items, seconds):
    ours, peer = seconds
    ratios = [o / p for o, p in zip(ours, peer)]
    print("%-8s %9d  ours %7.3f-%7.3f s (%9.0f rows/s)  sqlite %7.3f-%7.3f s (%9.0f rows/s)"
          "  ours/sqlite %.2f-%.2fx, best/best %.2fx"
          % (name, items, min(ours), max(ours), items / min(ours), min(peer), max(peer),
             items / min(peer), min(ratios), max(ratios), min(ours) / min(peer)))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rows", type=int, default=100000)
    parser.add_argument("--lookups", type=int, default=10000)
    parser.add_argument("--inserts", type=int, default=10000)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--ours-clause", default="")
    parser.add_argument("ours")
    parser.add_argument("peer")
    options = parser.parse_args()
    connects = [options.ours, options.peer]
    connections = [pyodbc.connect(options.ours, autocommit=False),
                   pyodbc.connect(options.peer, autocommit=False)]
    readers = [pyodbc.connect(options.ours, autocommit=True),
               pyodbc.connect(options.peer, autocommit=True)]
    clauses = [options.ours_clause, ""]
    workloads = [("fetch", options.rows), ("lookup", options.lookups),
                 ("direct", options.lookups), ("lookup+w", options.lookups),
                 ("direct+w", options.lookups),
                 ("insert", options.inserts), ("update", options.inserts),
                 ("leftjoin", join_rows(options.rows)[0])]
    seconds = {name: ([], []) for name, _ in workloads}
    for round_number in range(options.rounds):
        for turn in range(2):
            side = (turn + round_number) % 2
            connection = connections[side]
            table = "BENCHPY%d" % round_number
            run_ignoring_failure(connection, "DROP TABLE " + table)
            connection.cursor().execute(create_table(table, clauses[side])).close()
            connection.commit()
            seconds["fetch"][side].append(timed(lambda: fetch_all(connection, options.rows)))
            seconds["lookup"][side].append(
                timed(lambda: lookups(connection, options.rows, options.lookups)))
            # SQLite's reads hold the file's shared lock until the commit.
            connection.commit()
            reader = readers[side]
            seconds["direct"][side].append(
                timed(lambda: direct_lookups(reader, options.rows, options.lookups)))
            seconds["lookup+w"][side].append(Writer(connects[side], options.rows).during(
                lambda: lookups(reader, options.rows, options.lookups)))
            seconds["direct+w"][side].append(Writer(connects[side], options.rows).during(
                lambda: direct_lookups(reader, options.rows, options.lookups)))
            seconds["insert"][side].append(
                timed(lambda: insert(connection, table, options.inserts)))
            seconds["update"][side].append(
                timed(lambda: update(connection, table, options.inserts)))
            seconds["leftjoin"][side].append(timed(lambda: left_join(connection, options.rows)))
            connection.cursor().execute("DROP TABLE " + table).close()
            connection.commit()
    print("pyodbc %s: rows %d, lookups %d, inserts %d, %d rounds, drivers alternating"
          % (pyodbc.version, options.rows, options.lookups, options.inserts, options.rounds))
    for name, items in workloads:
        report(name, items, seconds[name])
    for connection in connections + readers:
        connection.close()


if __name__ == "__main__":
    main()
