#!/usr/bin/python3
"""Writers of a GnuCOBOL indexed file killed with SIGKILL at random moments,
and what each kill left: every tree of the file is dumped with Berkeley DB's
own db5.3_dump and held against the others (an index entry whose record is
missing or holds another value, a record missing from an index, a tree
db5.3_verify calls damaged), and the guide's check ("A writer killed
mid-write" in docs/sql-over-cobol-files.md: the counts, and describing a
copy) is run on every file, sound or not, and so is its salvage of the
record tree: every committed row must come back with its committed value
(or one of the killed statement or transaction).

    killedwriters.py --bin BUILD/bin [--kills N] [--items N] [--seed N]

A shop's inventory: ITEM_ID the record key, ITEM_CODE a unique text key,
ITEM_SUPP a DECIMAL key with duplicates. Writers, N kills each: single-row
INSERTs and UPDATEs that change both alternate keys, with autocommit on,
and with autocommit off (a COMMIT every 200 statements)."""

import argparse
import collections
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time

TABLE = ("CREATE TABLE ITEMS (ITEM_ID DECIMAL(6,0), ITEM_CODE CHAR(12), ITEM_SUPP DECIMAL(3,0), "
         "NAME CHAR(30), PRIMARY KEY (ITEM_ID), UNIQUE (ITEM_CODE), DUPLICATE (ITEM_SUPP), "
         "FILENAME 'items.dat', FILETYPE 'MF')")
TREES = ["items.dat", "items.dat.1", "items.dat.2"]
# Each alternate key's place in the record: offset, length.
PLACES = {1: (6, 12), 2: (18, 3)}
PRIMARY_LENGTH = 6
KINDS = ["INSERT, autocommit on", "INSERT, autocommit off", "UPDATE, autocommit on",
         "UPDATE, autocommit off"]
COMMIT_EVERY = 200


def connect(bin_dir, catalog, autocommit):
    import pyodbc
    return pyodbc.connect(f"DRIVER={bin_dir}/isamdrv32.so;DBQ={catalog};FileType=D-ISAM;"
                          "Layout=Version5", autocommit=autocommit)


def write(bin_dir, catalog, kind, items, seed):
    """The writer: runs until it is killed."""
    rng = random.Random(seed)
    insert = kind.startswith("INSERT")
    autocommit = kind.endswith("on")
    connection = connect(bin_dir, catalog, autocommit)
    cursor = connection.cursor()
    print("ready", flush=True)
    n = 0
    while True:
        n += 1
        # Each row's code before it is written, and "commit" once it is.
        item = items + n if insert else rng.randrange(1, items + 1)
        code = f"K{item:011d}" if insert else f"U{seed % 1000:03d}{n:08d}"
        print(f"{item} {code}", flush=True)
        if insert:
            cursor.execute("INSERT INTO ITEMS VALUES (?, ?, ?, ?)", item, code,
                           rng.randrange(500), f"item {item}")
        else:
            cursor.execute("UPDATE ITEMS SET ITEM_CODE = ?, ITEM_SUPP = ? WHERE ITEM_ID = ?",
                           code, rng.randrange(500), item)
        if not autocommit and n % COMMIT_EVERY == 0:
            connection.commit()
        if autocommit or n % COMMIT_EVERY == 0:
            print("commit", flush=True)


def pairs(text):
    """Key and data pairs of a db5.3_dump (bytevalue) output."""
    lines = text.splitlines()
    if "HEADER=END" in lines:
        lines = lines[lines.index("HEADER=END") + 1:]
    lines = [line for line in lines if line.startswith(" ")]
    return [(bytes.fromhex(lines[i].strip()), bytes.fromhex(lines[i + 1].strip()))
            for i in range(0, len(lines) - 1, 2)]


def dump(path):
    done = subprocess.run(["db5.3_dump", path], capture_output=True, text=True)
    if done.returncode != 0:
        done = subprocess.run(["db5.3_dump", "-r", path], capture_output=True, text=True)
    return pairs(done.stdout)


def truth(directory):
    """What the kill left, from the trees themselves: a list of damages."""
    damages = []
    for tree in TREES:
        if subprocess.run(["db5.3_verify", "-q", os.path.join(directory, tree)],
                          capture_output=True).returncode != 0:
            damages.append(f"{tree}: db5.3_verify")
    records = dict(dump(os.path.join(directory, TREES[0])))
    for key, (offset, length) in PLACES.items():
        entries = collections.Counter(
            (value, data[:PRIMARY_LENGTH]) for value, data in dump(os.path.join(directory, TREES[key])))
        wanted = collections.Counter(
            (record[offset:offset + length], pk) for pk, record in records.items())
        without_record = moved = 0
        for value, pk in (entries - wanted).elements():
            if pk in records:
                moved += 1
            else:
                without_record += 1
        missing = sum((wanted - entries).values()) - moved
        if without_record:
            damages.append(f"key {key}: {without_record} entries without record")
        if moved:
            damages.append(f"key {key}: {moved} entries whose record holds another value")
        if missing > 0:
            damages.append(f"key {key}: {missing} records missing from the index")
    return damages


SALVAGE = ("db5.3_dump -r items.dat > items.salvage\n"
           "{ head -n 1 items.salvage | grep -qx 'VERSION=3' ||\n"
           "    printf 'VERSION=3\\nformat=bytevalue\\ntype=btree\\nHEADER=END\\n'\n"
           "  cat items.salvage; } | db5.3_load -n salvaged.dat\n")


def salvage_losses(directory, codes, written):
    """Committed rows the guide's salvage does not bring back as committed:
    `codes` the committed code of each row, `written` the codes of the
    statements not known committed. A list of what is lost."""
    subprocess.run(["bash", "-c", SALVAGE], cwd=directory, capture_output=True)
    salvaged = {int(pk): record[6:18].decode().rstrip()
                for pk, record in dump(os.path.join(directory, "salvaged.dat"))}
    lost = []
    for item, code in codes.items():
        if item not in salvaged:
            lost.append(f"{item} missing")
        elif salvaged[item] != code and salvaged[item] not in written.get(item, ()):
            lost.append(f"{item} holds {salvaged[item]}, committed {code}")
    return lost


def guide_check(bin_dir, directory):
    """Whether the guide's check calls the file damaged: db5.3_verify and the
    counts, then describing a copy."""
    env = dict(os.environ, PATH=bin_dir + ":" + os.environ["PATH"])
    counts = ("db5.3_verify -q items.dat && db5.3_verify -q items.dat.1 &&\n"
              "db5.3_verify -q items.dat.2 &&\n"
              "sqlshell --dir \"$PWD\" --type isam <<'EOF'\n"
              "SELECT COUNT(*) FROM ITEMS;\n"
              "SELECT COUNT(*) FROM ITEMS WHERE {fn CONVERT(ITEM_CODE, SQL_BINARY)} >= X'00';\n"
              "EOF\n")
    describing = ("mkdir check && cp items.dat items.dat.1 items.dat.2 check/ &&\n"
                  "sqlshell --create --dir \"$PWD/check\" --type isam < /dev/null &&\n"
                  "sqlshell --dir \"$PWD/check\" --type isam < describe.sql\n"
                  "found=$?; rm -r check; test \"$found\" = 0\n")
    found = []
    for name, script in (("counts", counts), ("describing", describing)):
        done = subprocess.run(["bash", "-c", script], cwd=directory, env=env, capture_output=True,
                              text=True, timeout=300)
        if done.returncode != 0:
            found.append(name)
    return found


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin", required=True)
    parser.add_argument("--kills", type=int, default=12)
    parser.add_argument("--items", type=int, default=7500)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--write", help=argparse.SUPPRESS)
    parser.add_argument("--catalog", help=argparse.SUPPRESS)
    args = parser.parse_args()
    bin_dir = os.path.abspath(args.bin)
    if args.write:
        write(bin_dir, args.catalog, args.write, args.items, args.seed)
        return
    os.environ["KESTRUM_LIBRARY_WRAP32"] = f"{bin_dir}/libwrap32.so"
    os.environ["KESTRUM_LIBRARY_MFBRIDGE32"] = f"{bin_dir}/libmfbridge32.so"
    work = tempfile.mkdtemp(prefix="killedwriters")
    os.environ["ODBCSYSINI"] = work
    os.environ["ODBCINI"] = os.path.join(work, "odbc.ini")
    open(os.path.join(work, "odbcinst.ini"), "w").close()
    open(os.path.join(work, "odbc.ini"), "w").close()
    base = os.path.join(work, "base")
    os.mkdir(base)
    subprocess.run([f"{bin_dir}/sqlshell", "--create", "--dir", base, "--type", "isam"],
                   stdin=subprocess.DEVNULL, check=True)
    connection = connect(bin_dir, base, False)
    connection.cursor().execute(TABLE)
    connection.commit()
    rng = random.Random(args.seed)
    cursor = connection.cursor()
    for item in range(1, args.items + 1):
        cursor.execute("INSERT INTO ITEMS VALUES (?, ?, ?, ?)", item, f"K{item:05d}-{item % 97:02d}",
                       rng.randrange(500), f"item {item}")
    connection.commit()
    connection.close()
    with open(os.path.join(base, "describe.sql"), "w") as described:
        described.write(TABLE.replace("FILETYPE 'MF')", "FILETYPE 'MF') ON EXISTING FILE")
                        .replace("ITEMS", "ITEMS_AGAIN", 1) + ";\n")
    assert truth(base) == [], truth(base)
    base_codes = {int(pk): record[6:18].decode().rstrip()
                  for pk, record in dump(os.path.join(base, "items.dat"))}
    tally = collections.defaultdict(lambda: collections.Counter())
    trial = 0
    for kind in KINDS:
        for kill in range(args.kills):
            trial += 1
            directory = os.path.join(work, f"kill{trial}")
            shutil.copytree(base, directory)
            writer = subprocess.Popen(
                [sys.executable, os.path.abspath(__file__), "--bin", bin_dir, "--write", kind,
                 "--catalog", directory, "--items", str(args.items), "--seed", str(trial)],
                stdout=subprocess.PIPE, text=True)
            writer.stdout.readline()
            time.sleep(rng.uniform(0.05, 3.0))
            writer.send_signal(signal.SIGKILL)
            writer.wait()
            codes = dict(base_codes)
            pending = []
            for line in writer.stdout.read().splitlines():
                if line == "commit":
                    codes.update(pending)
                    pending = []
                else:
                    item, code = line.split()
                    pending.append((int(item), code))
            written = collections.defaultdict(set)
            for item, code in pending:
                written[item].add(code)
            damages = truth(directory)
            lost = salvage_losses(directory, codes, written)
            found = guide_check(bin_dir, directory)
            damaged = bool(damages)
            tally[kind]["kills"] += 1
            tally[kind]["damaged"] += damaged
            tally[kind]["found"] += damaged and bool(found)
            tally[kind]["false alarms"] += (not damaged) and bool(found)
            tally[kind]["salvages losing a committed row"] += bool(lost)
            tally[kind]["found by the counts"] += damaged and "counts" in found
            tally[kind]["found by describing"] += damaged and "describing" in found
            # Files with each kind of damage.
            for damage in {d.split(": ", 1)[1].lstrip("0123456789 ") for d in damages}:
                tally[kind][damage] += 1
            print(f"{kind}: {'; '.join(damages) or 'sound'}; check: {', '.join(found) or 'sound'}"
                  f"; salvage: {', '.join(lost[:3]) or 'every committed row'}", flush=True)
            shutil.rmtree(directory)
    for kind in KINDS:
        print(f"{kind}: " + ", ".join(f"{name} {count}" for name, count in tally[kind].items()))
    shutil.rmtree(work)


if __name__ == "__main__":
    main()
