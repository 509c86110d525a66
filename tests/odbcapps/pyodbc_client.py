# pyodbc with its defaults (no encoding settings) over the shop's catalog:
# the catalog functions, a parameterised INSERT and SELECT, text in and out
# of the code page, long values at the longest column a Micro Focus record
# holds and one past it, a 100,000-byte value on a temporary file; a
# connection with autocommit off, and two processes writing one row.
import subprocess
import sys

import pyodbc

connection = pyodbc.connect("DSN=Shop", autocommit=True)
cursor = connection.cursor()


def show(title, rows):
    print(title)
    for row in rows:
        print("  " + "|".join("" if value is None else str(value) for value in row))


show("tables", [(t.table_name, t.table_type) for t in cursor.tables(tableType="TABLE")])
show("columns of ORDERS",
     [(c.column_name, c.type_name, c.column_size, c.decimal_digits)
      for c in cursor.columns(table="ORDERS")])
show("type info", [(t.type_name, t.data_type, t.column_size) for t in cursor.getTypeInfo()])

cursor.execute("INSERT INTO ORDERS (ORDER_ID, CUSTOMER_ID, ITEM, QUANTITY, AMOUNT)"
               " VALUES (?, ?, ?, ?, ?)", 109, 3, "ENIGMA ROTOR", -2147483647, "-9999999.99")
print("inserted", cursor.rowcount)
cursor.execute("SELECT O.ORDER_ID, C.NAME, O.ITEM, O.QUANTITY, O.AMOUNT FROM ORDERS O, CUSTOMERS C"
               " WHERE O.CUSTOMER_ID = C.CUSTOMER_ID AND O.ORDER_ID >= ? ORDER BY O.ORDER_ID", 108)
show("orders from 108", cursor.fetchall())

# Text goes as UTF-16 and is kept in the system's code page (Latin-1):
# what that holds comes back as written, what it does not is refused.
for customer_id, name in ((6, "JOSÉ ÑUÑEZ"), (7, "ŁÓDŹ €")):
    try:
        cursor.execute("INSERT INTO CUSTOMERS (CUSTOMER_ID, NAME, CITY, CREDIT_LIMIT)"
                       " VALUES (?, ?, ?, ?)", customer_id, name, "ZÜRICH", "0.01")
        print("read back:", cursor.execute("SELECT NAME, CITY FROM CUSTOMERS WHERE CITY = ?",
                                           "ZÜRICH").fetchall())
    except pyodbc.Error as error:
        print(name, "refused:", error.args[0])

# The longest value a column of a Micro Focus record holds: the record is
# at most 65535 bytes, four of them the key.
longest = 65531
cursor.execute("CREATE TABLE NOTES (ID INTEGER, TEXT LONGVARCHAR(%d), PRIMARY KEY (ID),"
               " FILENAME 'notes.dat', FILETYPE 'MF')" % longest)
value = "".join(chr(ord("A") + i % 26) for i in range(longest - 1)) + "Z"
cursor.execute("INSERT INTO NOTES (ID, TEXT) VALUES (?, ?)", 1, value)
back = cursor.execute("SELECT TEXT FROM NOTES WHERE ID = ?", 1).fetchone()[0]
print("longest value read back intact:", back == value, len(back))
for row_id, text in ((2, value + "!"), (3, "x" * 100000)):
    try:
        cursor.execute("INSERT INTO NOTES (ID, TEXT) VALUES (?, ?)", row_id, text)
        print("a value of", len(text), "bytes was taken")
    except pyodbc.Error as error:
        print("a value of", len(text), "bytes refused:", error.args[1])
print("rows in NOTES:", cursor.execute("SELECT COUNT(*) FROM NOTES").fetchone()[0])
try:
    cursor.execute("CREATE TABLE TOOLONG (ID INTEGER, TEXT LONGVARCHAR(%d), PRIMARY KEY (ID),"
                   " FILENAME 'toolong.dat', FILETYPE 'MF')" % (longest + 1))
    print("a record of 65536 bytes was taken")
except pyodbc.Error as error:
    print("a record of 65536 bytes refused:", error.args[1])
# A table on a temporary file (in this process, gone with it) holds longer
# records: a 100,000-byte value goes in as a parameter and comes back whole.
cursor.execute("CREATE TABLE SCRATCH (ID INTEGER, TEXT LONGVARCHAR(100000), PRIMARY KEY (ID),"
               " FILENAME 'scratch', FILETYPE 'TEMP')")
value = "".join(chr(ord("a") + i % 26) for i in range(99999)) + "Z"
cursor.execute("INSERT INTO SCRATCH (ID, TEXT) VALUES (?, ?)", 1, value)
back = cursor.execute("SELECT TEXT FROM SCRATCH WHERE ID = ?", 1).fetchone()[0]
print("100,000-byte value read back intact:", back == value, len(back))

# NULL in a number: the field has no NULL, so a column declared nullable is
# described without NULLs and with its empty value as the default, and a
# NULL given (a literal, a parameter, an UPDATE) is stored as 0 with a
# warning that names the column; a text left empty stays NULL. The same on
# a temporary, a D-ISAM and a Micro Focus file.
for file_type in ("TEMP", "D-ISAM", "MF"):
    table = "NULLS_" + file_type.replace("-", "")
    cursor.execute("CREATE TABLE %s (ID INTEGER, QTY INTEGER, AMT DECIMAL(7,2), NOTE VARCHAR(8),"
                   " PRIMARY KEY (ID), FILENAME '%s.dat', FILETYPE '%s')"
                   % (table, table.lower(), file_type))
    show("columns of " + table, [(c.column_name, c.nullable, c.is_nullable, c.column_def)
                                 for c in cursor.columns(table=table)])
    cursor.execute("INSERT INTO %s (ID) VALUES (1)" % table)
    print("left out:", cursor.messages)
    cursor.execute("INSERT INTO %s VALUES (?, ?, ?, ?)" % table, 2, None, None, None)
    print("given as NULL:", sorted(cursor.messages))
    cursor.execute("UPDATE %s SET QTY = NULL, NOTE = NULL WHERE ID >= ?" % table, 1)
    print("updated to NULL:", cursor.rowcount, cursor.messages)
    rows = cursor.execute("SELECT ID, QTY, AMT, NOTE FROM %s ORDER BY ID" % table)
    print("described:", [(d[0], d[6]) for d in rows.description])
    show("rows of " + table, rows.fetchall())
    print("QTY IS NULL, NOTE IS NULL:", [
        cursor.execute("SELECT COUNT(*) FROM %s WHERE %s IS NULL" % (table, column)).fetchone()[0]
        for column in ("QTY", "NOTE")])

# A request of several statements answers as its statements sent one at a
# time: the first SELECT's rows, fetched after the whole request ran, are
# those it read; each statement reads what the ones before it wrote; two
# writes of one file in one request both go through. The same on a
# temporary, a D-ISAM and a Micro Focus file.
def request_answers(request):
    answers = []
    while True:
        if request.description:
            answers.append(" ".join("|".join(str(v).strip() for v in row)
                                    for row in request.fetchall()))
        else:
            answers.append(request.rowcount)
        if not request.nextset():
            return answers


for file_type in ("TEMP", "D-ISAM", "MF"):
    table = "REQUESTS_" + file_type.replace("-", "")
    cursor.execute("CREATE TABLE %s (ID CHAR(4), QTY INTEGER, PRIMARY KEY (ID),"
                   " FILENAME '%s.dat', FILETYPE '%s')" % (table, table.lower(), file_type))
    print("two inserts of " + table + ":", request_answers(cursor.execute(
        "INSERT INTO {0} VALUES ('a', 1); INSERT INTO {0} VALUES ('b', 1)".format(table))))
    print("select, update, select, insert, select:", request_answers(cursor.execute(
        "SELECT ID, QTY FROM {0} WHERE ID = 'b'; UPDATE {0} SET QTY = 7 WHERE ID = 'b';"
        " SELECT ID, QTY FROM {0}; INSERT INTO {0} VALUES ('c', 3);"
        " SELECT ID, QTY FROM {0}".format(table))))

# pyodbc's default connection, autocommit off: the driver says it has no
# transactions, a change is made when its statement runs and a commit keeps
# it; a rollback cannot take a change back and says so.
default = pyodbc.connect("DSN=Shop")
print("transactions offered:", default.getinfo(pyodbc.SQL_TXN_CAPABLE) != 0)  # SQL_TC_NONE
changes = default.cursor()
changes.execute("UPDATE ORDERS SET QUANTITY = QUANTITY + 1 WHERE ORDER_ID = ?", 101)
print("updated", changes.rowcount)
default.commit()
changes.execute("UPDATE ORDERS SET QUANTITY = QUANTITY + 1 WHERE ORDER_ID = ?", 101)
try:
    default.rollback()
    print("rolled back")
except pyodbc.Error as error:
    print("rollback refused:", error.args[0])
print("quantity of order 101 seen by the other connection:",
      cursor.execute("SELECT QUANTITY FROM ORDERS WHERE ORDER_ID = ?", 101).fetchone()[0])
default.close()

# Two processes on one row. This one holds the orders file with a FOR UPDATE
# cursor; another process's UPDATE waits its query time-out and gets HYT00,
# then, once the cursor is closed, goes through.
OTHER = '''
import pyodbc
connection = pyodbc.connect("DSN=Shop", autocommit=True)
connection.timeout = 1
try:
    cursor = connection.execute(
        "UPDATE ORDERS SET QUANTITY = QUANTITY + 10 WHERE ORDER_ID = 101")
    print("other process updated", cursor.rowcount)
except pyodbc.Error as error:
    print("other process refused:", error.args[0])
'''
holder = pyodbc.connect("DSN=Shop")
held = holder.cursor()
held.execute("SELECT ORDER_ID, QUANTITY FROM ORDERS WHERE ORDER_ID = 101 FOR UPDATE")
print("held order:", int(held.fetchone()[0]))
sys.stdout.flush()
subprocess.run([sys.executable, "-c", OTHER], check=True)
held.close()
subprocess.run([sys.executable, "-c", OTHER], check=True)
holder.close()
print("quantity of order 101 now:",
      cursor.execute("SELECT QUANTITY FROM ORDERS WHERE ORDER_ID = ?", 101).fetchone()[0])
sys.stdout.flush()

# Statements sent as text (SQLExecDirect, as isql sends them) share the
# files their connection keeps open; each reads what the last write left,
# whoever made it: another process, another connection, the shop's own
# program writing the files anew. The connection's end closes its files.
import os

data = "data" if os.path.isdir("data") else os.path.join("..", "data")
shop = os.path.abspath(os.path.join(data, "..", "shop"))


def descriptors():
    return len(os.listdir("/proc/self/fd"))


def settle():
    """Dates the shop's files and the catalog's an hour back, as files
    written a while ago are, so that the connection may keep them open: a
    file changed within the last moments is opened by each statement, and
    so is every file while the catalog's own files (written by the CREATE
    TABLEs above) are that recent."""
    for name in os.listdir(data):
        path = os.path.join(data, name)
        if os.path.isfile(path):
            stamp = os.stat(path).st_mtime - 3600
            os.utime(path, (stamp, stamp))


reader = pyodbc.connect("DSN=Shop", autocommit=True)


def quantity():
    return reader.execute("SELECT QUANTITY FROM ORDERS WHERE ORDER_ID = 101").fetchone()[0]


settle()
print("order 101 read twice:", quantity(), quantity())
sys.stdout.flush()
subprocess.run([sys.executable, "-c", OTHER], check=True)
print("after the other process:", quantity())
settle()
quantity()
cursor.execute("UPDATE ORDERS SET QUANTITY = QUANTITY + 1 WHERE ORDER_ID = 101")
print("after the other connection:", quantity())
settle()
quantity()
subprocess.run([shop, "WRITE", "customers.dat", "orders.dat"], cwd=data, check=True,
               stdout=subprocess.DEVNULL)
print("after the shop's program wrote its files anew:", quantity(),
      reader.execute("SELECT COUNT(*) FROM ORDERS").fetchone()[0])
reader.close()
connection.close()

# The files a connection keeps open (here, where the driver runs in this
# process) close with it.
in_process = data == "data"
before = descriptors()
probe = pyodbc.connect("DSN=Shop", autocommit=True)
settle()
for _ in range(2):
    probe.execute("SELECT O.ITEM, C.NAME FROM ORDERS O, CUSTOMERS C"
                  " WHERE O.CUSTOMER_ID = C.CUSTOMER_ID").fetchall()
print("files kept open while connected:", descriptors() > before or not in_process)
probe.close()
print("descriptors left open by the connection:", descriptors() - before)

# The driver has read Micro Focus files through GnuCOBOL's run time in this
# process: Ctrl-C still reaches the application as KeyboardInterrupt.
import signal
import time

try:
    os.kill(os.getpid(), signal.SIGINT)
    time.sleep(5)
    print("Ctrl-C: not delivered")
except KeyboardInterrupt:
    print("Ctrl-C: KeyboardInterrupt")
