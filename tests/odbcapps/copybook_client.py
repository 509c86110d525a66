# Every field of every record as the driver reads it, held against what
# the shop's program shows of the same record (its output, argv[1]): the
# numbers compared as numbers (a negative zero is zero), a field that is
# not a number in the program reads as NULL.
import sys
from decimal import Decimal, InvalidOperation

import pyodbc

NUMBERS = ["CUST_BALANCE", "CUST_VISITS", "CUST_LIMIT", "CUST_OWED", "CUST_ADJUST",
           "CUST_POINTS", "CUST_RATE", "CUST_OPENED", "CUST_MONTH_QTY_1",
           "CUST_MONTH_QTY_2", "CUST_MONTH_QTY_3"]


def number(text):
    text = text.replace(" ", "")
    if not text or any(c not in "-.0123456789" for c in text):
        return None
    try:
        return Decimal(text)
    except InvalidOperation:
        return None


connection = pyodbc.connect("DSN=Shop")
cursor = connection.cursor()
columns = ["CUST_ID", "CUST_NAME"] + NUMBERS + ["CUST_CODE"]
rows = {int(row[0]): row for row in
        cursor.execute("SELECT " + ", ".join(columns) + " FROM CUSTMAST").fetchall()}
codes = dict(cursor.execute("SELECT CUST_ID, CUST_CODE_NUM FROM CUSTCODES").fetchall())
checked = 0
for line in open(sys.argv[1]):
    fields = line.rstrip("\n").split("|")
    key = int(fields[0])
    row = rows.get(key)
    if row is None:
        print("record %d: not read through the driver" % key)
        continue
    shown = [fields[1]] + fields[2:13] + [fields[13]]
    read = [row.CUST_NAME] + [getattr(row, name) for name in NUMBERS] + [row.CUST_CODE]
    for name, program, driver in zip(["CUST_NAME"] + NUMBERS + ["CUST_CODE"], shown, read):
        if name in NUMBERS:
            same = driver is not None and number(program) == Decimal(driver)
        else:
            same = program.rstrip() == (driver or "").rstrip()
        if not same:
            print("record %d %s: program %r, driver %r" % (key, name, program, driver))
        checked += 1
    expected_code = number(fields[14])
    driver_code = codes.get(Decimal(key))
    if (expected_code is None) != (driver_code is None) or (
            expected_code is not None and expected_code != Decimal(driver_code)):
        print("record %d CUST_CODE_NUM: program %r, driver %r" % (key, fields[14], driver_code))
    checked += 1
print("%d fields of %d records compared" % (checked, len(rows)))
connection.close()
