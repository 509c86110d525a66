#!/usr/bin/python3
"""A D-ISAM table's files put in place under open pyodbc sessions, each
session a process of its own, as a shop restoring a table from a copy does:

- a session reading while `cp` writes the other version's files over the
  table, 20 times at different moments: the session lives, and every answer
  is one version's or an error; once the copy is done it reads the copy;
- a data file renamed into place alone, the index alone, and both in either
  order, under a session that wrote before: its next read answers what a new
  process reads, and its next UPDATE reaches the file in place (or either
  answers an error).

The environment names the pieces: KS_DRIVER, KS_SQLSHELL and
KESTRUM_LIBRARY_WRAP32 (inherited by the sessions); TMPDIR the scratch."""

import json
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time

ROWS = 300


def connect(catalog):
    import pyodbc
    return pyodbc.connect(f"DRIVER={os.environ['KS_DRIVER']};DBQ={catalog};FileType=D-ISAM;"
                          "Layout=Version5", autocommit=True)


def answer(cursor, sql):
    """One statement's answer: its rows, its row count, or its error."""
    try:
        cursor.execute(sql)
        if cursor.description:
            return {"rows": [[float(v) if v is not None else None for v in row]
                             for row in cursor.fetchall()]}
        return {"count": cursor.rowcount}
    except Exception as error:  # the driver's error, whatever its class
        return {"error": str(error)}


def session(catalog):
    """A session of its own: one statement per line in, one answer out."""
    cursor = connect(catalog).cursor()
    for line in sys.stdin:
        print(json.dumps(answer(cursor, line.strip())), flush=True)


def reader(catalog, stop):
    """Reads the totals over and over until `stop` exists; one answer a line."""
    cursor = connect(catalog).cursor()
    while not os.path.exists(stop):
        print(json.dumps(answer(cursor, "SELECT COUNT(*), SUM(QTY) FROM S")), flush=True)
        time.sleep(random.uniform(0, 0.01))
    print(json.dumps(answer(cursor, "SELECT COUNT(*), SUM(QTY) FROM S")), flush=True)


class Session:
    def __init__(self, catalog):
        self.process = subprocess.Popen([sys.executable, __file__, "session", catalog],
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)

    def run(self, sql):
        self.process.stdin.write(sql + "\n")
        self.process.stdin.flush()
        line = self.process.stdout.readline()
        if not line:
            raise RuntimeError(f"the session ended (status {self.process.wait()}) at: {sql}")
        return json.loads(line)

    def close(self):
        self.process.stdin.close()
        return self.process.wait()


def fresh(sql, catalog):
    """What a new process answers."""
    one = Session(catalog)
    try:
        return one.run(sql)
    finally:
        one.close()


def table_files(catalog):
    return [os.path.join(catalog, "S.dat"), os.path.join(catalog, "S.idx")]


def make_catalog(work):
    catalog = os.path.join(work, "data")
    os.mkdir(catalog)
    subprocess.run([os.environ["KS_SQLSHELL"], "--create", "--dir", catalog, "--type", "isam"],
                   stdin=subprocess.DEVNULL, check=True)
    cursor = connect(catalog).cursor()
    cursor.execute("CREATE TABLE S (ID DECIMAL(6,0), QTY DECIMAL(6,0), NAME CHAR(20), "
                   "PRIMARY KEY (ID))")
    cursor.executemany("INSERT INTO S VALUES (?, 1, ?)",
                       [(n, f"item {n}") for n in range(1, ROWS + 1)])
    cursor.connection.close()
    return catalog


def save(catalog, where):
    os.mkdir(where)
    for path in table_files(catalog):
        shutil.copy(path, where)


def copies_over_a_reader(work, failures):
    catalog = make_catalog(work)
    first = os.path.join(work, "first")
    save(catalog, first)
    with connect(catalog) as connection:
        connection.execute("UPDATE S SET QTY = 2")
        connection.execute(f"DELETE FROM S WHERE ID > {ROWS * 2 // 3}")
    second = os.path.join(work, "second")
    save(catalog, second)
    versions = {(float(ROWS), float(ROWS)): first,
                (float(ROWS * 2 // 3), float(ROWS * 4 // 3)): second}
    stop = os.path.join(work, "stop")
    read = subprocess.Popen([sys.executable, __file__, "reader", catalog, stop],
                            stdout=subprocess.PIPE, text=True)
    rng = random.Random(113)
    put = second
    for _ in range(20):
        time.sleep(rng.uniform(0, 0.15))
        put = first if put == second else second
        for path in table_files(catalog):
            subprocess.run(["cp", os.path.join(put, os.path.basename(path)), path], check=True)
    time.sleep(0.3)
    open(stop, "w").close()
    output, _ = read.communicate(timeout=60)
    if read.returncode != 0:
        failures.append(f"cp: the reading session ended with status {read.returncode}")
    answers = [json.loads(line) for line in output.splitlines()]
    errors = 0
    for one in answers:
        if "error" in one:
            errors += 1
        elif tuple(one["rows"][0]) not in versions:
            failures.append(f"cp: an answer of no version: {one['rows'][0]}")
    last = answers[-1] if answers else {"error": "no answer"}
    if "error" in last or versions.get(tuple(last["rows"][0])) != put:
        failures.append(f"cp: after the last copy the session answered {last}")
    print(f"cp: {len(answers)} answers, {errors} errors")


# Each case renames copies of the first version's files into place, in order.
RENAMES = [("data alone", ["S.dat"]), ("index alone", ["S.idx"]),
           ("data, then index", ["S.dat", "S.idx"]), ("index, then data", ["S.idx", "S.dat"])]


def renames_under_a_writer(work, name, order, failures):
    catalog = make_catalog(work)
    first = os.path.join(work, "first")
    save(catalog, first)
    writer = Session(catalog)
    try:
        wrote = writer.run("UPDATE S SET QTY = 5 WHERE ID = 5")
        if wrote != {"count": 1}:
            failures.append(f"{name}: the first UPDATE answered {wrote}")
        writer.run("SELECT QTY FROM S WHERE ID = 5")
        for file in order:
            shutil.copy(os.path.join(first, file), os.path.join(catalog, file + ".new"))
            os.rename(os.path.join(catalog, file + ".new"), os.path.join(catalog, file))
        query = "SELECT QTY FROM S WHERE ID = 5"
        seen = writer.run(query)
        expected = fresh(query, catalog)
        if "error" not in seen and seen != expected:
            failures.append(f"{name}: the writer read {seen}, a new process {expected}")
        updated = writer.run("UPDATE S SET QTY = 9 WHERE ID = 5")
        after = fresh(query, catalog)
        if "error" not in updated and (updated != {"count": 1} or after != {"rows": [[9.0]]}):
            failures.append(f"{name}: the UPDATE answered {updated}, a new process then read "
                            f"{after}")
        print(f"{name}: read {seen}, UPDATE {updated}, a new process then {after}")
    finally:
        status = writer.close()
    if status != 0:
        failures.append(f"{name}: the writing session ended with status {status}")


def main():
    if len(sys.argv) > 1 and sys.argv[1] == "session":
        return session(sys.argv[2])
    if len(sys.argv) > 1 and sys.argv[1] == "reader":
        return reader(sys.argv[2], sys.argv[3])
    failures = []
    with tempfile.TemporaryDirectory() as work:
        os.mkdir(os.path.join(work, "copies"))
        copies_over_a_reader(os.path.join(work, "copies"), failures)
        for n, (name, order) in enumerate(RENAMES):
            case = os.path.join(work, f"rename{n}")
            os.mkdir(case)
            renames_under_a_writer(case, name, order, failures)
    for failure in failures:
        print("FAILED", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
