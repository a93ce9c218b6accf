#pragma once
// The files a test made the program write, as bytes and as another reader sees them.
// ReadWithDbfread needs VKM_PYTHON3, the path of a python3 with dbfread, from the test target.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QString>

namespace vkm::test {

inline QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// What a Python script prints as JSON, run with `path` as its argument.
inline QJsonArray RunPythonReader(const char* script, const QString& path) {
    QProcess reader;
    reader.start(QStringLiteral(VKM_PYTHON3),
                 {QStringLiteral("-c"), QString::fromLatin1(script), path});
    EXPECT_TRUE(reader.waitForFinished());
    EXPECT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(reader.readAllStandardOutput()).array();
}

// A table as Python's dbfread reads it: [fields, records], each field as
// [name, type, length, decimals], dates as "yyyy-mm-dd", numbers as numbers.
inline QJsonArray ReadWithDbfread(const QString& path) {
    const char* script = R"(
import json, sys, dbfread
table = dbfread.DBF(sys.argv[1], encoding='cp1250')
print(json.dumps([[[f.name, f.type, f.length, f.decimal_count] for f in table.fields],
                  [[str(v) if v is not None and f.type == 'D' else v
                    for f, v in zip(table.fields, r.values())] for r in table]]))
)";
    return RunPythonReader(script, path);
}
// A CSV file with ';' between the columns as Python's csv module reads it: the rows, each a
// list of texts. The byte-order mark is taken as such, not as part of the first name.
inline QJsonArray ReadCsvWithPython(const QString& path) {
    const char* script = R"(
import csv, json, sys
with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:
    print(json.dumps(list(csv.reader(f, delimiter=';'))))
)";
    return RunPythonReader(script, path);
}

}  // namespace vkm::test
