"""Prints the fields of a table as Python's dbf package shows them, then its records."""
import sys

import dbf

table = dbf.Table(sys.argv[1], codepage="cp1250")
table.open(dbf.READ_ONLY)
print(" ".join(table.field_names))
for record in table:
    print(("* " if dbf.is_deleted(record) else "") + "|".join(str(value).strip() for value in record))
table.close()
