"""Prints a table as Python's dbfread sees it: the fields, then one JSON line per record."""
import json
import sys

import dbfread

table = dbfread.DBF(sys.argv[1], encoding="cp1250", load=True)
print(" ".join(f"{f.name}:{f.type}:{f.length}:{f.decimal_count}" for f in table.fields))
for deleted, records in ((False, table.records), (True, table.deleted)):
    for record in records:
        print(("* " if deleted else "") + json.dumps(dict(record), ensure_ascii=False, default=str))
