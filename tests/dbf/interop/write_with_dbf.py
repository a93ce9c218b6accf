"""Writes a small dBASE III table with the python dbf package, text in Windows-1250."""
import datetime
import sys

import dbf

table = dbf.Table(sys.argv[1], "objekt C(8); popis C(22); mnm N(10,4); pocet N(4,0); datum D; ok L",
                  codepage="cp1250", dbf_type="db3")
table.open(dbf.READ_WRITE)
table.append(("ZDAR", "Žďár n. S.", 245.0, 12, datetime.date(2024, 3, 7), True))
table.append(("BRNO", "Brno – střed", -1.5, 0, datetime.date(2023, 12, 31), False))
table.append(("JIHL", "Jihlava", 0.0001, 9999, datetime.date(2000, 1, 1), True))
dbf.delete(table[1])
table.close()
