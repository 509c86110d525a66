# The same table through pyodbc with its defaults (autocommit off): an
# insert, an update of both alternate keys and a delete, committed.
import pyodbc

connection = pyodbc.connect("DSN=Shop")
cursor = connection.cursor()
cursor.execute("INSERT INTO INVOICES VALUES (?, ?, ?, ?)", 6, "ACME", "R00006", 60)
cursor.execute("UPDATE INVOICES SET CUSTOMER = ?, REF = ? WHERE ID = ?", "ZULU", "R00033", 3)
cursor.execute("DELETE FROM INVOICES WHERE ID = ?", 4)
connection.commit()
for row in cursor.execute("SELECT ID, CUSTOMER, REF, AMOUNT FROM INVOICES ORDER BY ID"):
    print("pyodbc:", row.ID, row.CUSTOMER.rstrip(), row.REF, row.AMOUNT)
connection.close()
