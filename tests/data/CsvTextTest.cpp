// The CSV text written by hand matches, byte for byte, the text of Qt's own formatting of
// dates, times and numbers, on values chosen where the two could part: ties at the fourth
// decimal, negative zero, values too large for the short form, and a long sweep of converted
// readings.
#include <gtest/gtest.h>

#include <QTimeZone>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "data/CsvExport.h"

namespace vkm {
namespace {

struct Row {
    LocalStamp stamp;
    std::vector<double> values;
};

class FixedRows : public ExportRows {
  public:
    FixedRows(std::vector<Row> rows, bool withSeconds)
        : rows_(std::move(rows)), withSeconds_(withSeconds) {}
    int Count() const override { return static_cast<int>(rows_.size()); }
    int Channels() const override { return static_cast<int>(rows_.front().values.size()); }
    bool WithSeconds() const override { return withSeconds_; }
    LocalStamp Stamp(int record) const override { return At(record).stamp; }
    double Value(int record, int channel) const override {
        return At(record).values[static_cast<std::size_t>(channel - 1)];
    }

  private:
    const Row& At(int record) const { return rows_[static_cast<std::size_t>(record - 1)]; }
    std::vector<Row> rows_;
    bool withSeconds_;
};

// The text as Qt formats each field.
QByteArray QtFormatted(const FixedRows& rows) {
    QByteArray text =
        "\xEF\xBB\xBF"
        "Datum;Cas";
    for (int c = 1; c <= rows.Channels(); ++c) text += ";Data" + QByteArray::number(c);
    text += "\r\n";
    const QString timeFormat =
        rows.WithSeconds() ? QStringLiteral("HH:mm:ss") : QStringLiteral("HH:mm");
    for (int r = 1; r <= rows.Count(); ++r) {
        const LocalStamp stamp = rows.Stamp(r);
        text += stamp.date.toString(Qt::ISODate).toLatin1() + ';' +
                stamp.time.toString(timeFormat).toLatin1();
        for (int c = 1; c <= rows.Channels(); ++c)
            text += ';' + QByteArray::number(rows.Value(r, c), 'f', 3).replace('.', ',');
        text += "\r\n";
    }
    return text;
}

TEST(CsvTextTest, ValuesWhereHandFormattingCouldPartFromQtsAreWrittenAsQtWritesThem) {
    const double kInf = std::numeric_limits<double>::infinity();
    const std::vector<double> values = {
        0.0,    -0.0,    0.0625, -0.0625, 0.0005,  -0.0005,        2.0005,      -0.0004,
        1e-300, -1e-300, -20.0,  655.35,  1.0 / 3, 999999999.9375, 1e9,         -1e9,
        1e15,   1e300,   -1e300, kInf,    -kInf,   std::nan(""),   123456.0005, 20130592.3125};
    std::vector<Row> rows;
    const QDate first(2024, 2, 28);
    for (std::size_t v = 0; v < values.size(); v += 2) {
        const int at = static_cast<int>(v) * 1777;
        rows.push_back({{first.addDays(at % 500), QTime::fromMSecsSinceStartOfDay(at * 1000)},
                        {values[v], v + 1 < values.size() ? values[v + 1] : 0.0}});
    }
    // Years Qt writes with leading zeros, and one it writes nothing for.
    rows.push_back({{QDate(999, 1, 2), QTime(0, 0)}, {1.5, 2.5}});
    rows.push_back({{QDate(10000, 1, 1), QTime(23, 59, 59)}, {1.5, 2.5}});
    for (const bool withSeconds : {false, true}) {
        SCOPED_TRACE(withSeconds ? "with seconds" : "without seconds");
        const FixedRows fixed(rows, withSeconds);
        NoDataView view;
        EXPECT_EQ(CsvText(fixed, view), QtFormatted(fixed));
    }
}

TEST(CsvTextTest, ReadingsConvertedWithAnyConstantsAreWrittenAsQtWritesThem) {
    std::mt19937_64 random(21);
    std::vector<Row> rows;
    QDate date(1999, 12, 31);
    for (int r = 0; r < 50000; ++r) {
        if (r % 144 == 0) date = date.addDays(1);
        std::vector<double> values(8);
        for (double& value : values) {
            const auto raw = static_cast<int>(random() % 65536);
            // Gains of powers of two give ties at the fourth decimal; others do not.
            const double gain = r % 2 ? std::ldexp(1.0, static_cast<int>(random() % 12))
                                      : static_cast<double>(random() % 100000 + 1) / 997.0;
            const double shift =
                static_cast<double>(static_cast<int>(random() % 20001) - 10000) / 64.0;
            value = raw / gain + (r % 3 ? shift : -raw / gain);
        }
        rows.push_back({{date, QTime::fromMSecsSinceStartOfDay(r % 144 * 600000)}, values});
    }
    const FixedRows fixed(std::move(rows), false);
    NoDataView view;
    EXPECT_EQ(CsvText(fixed, view), QtFormatted(fixed));
}

}  // namespace
}  // namespace vkm
