#include "data/CsvExport.h"

#include <charconv>
#include <cmath>
#include <string_view>

#include "data/WriteExportFile.h"

namespace vkm {
namespace {

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
constexpr char kSeparator = ';';
constexpr char kRowEnd[] = "\r\n";

// The table's field names; its seconds are part of the time here.
QByteArray HeaderRow(int channels) {
    QByteArray row = QByteArray("Datum") + kSeparator + "Cas";
    for (int c = 1; c <= channels; ++c) row += kSeparator + ("Data" + QByteArray::number(c));
    return row + kRowEnd;
}

// The file's text, written by hand: Qt's formatting per field costs more than the rest of
// the export together. A row is put together in a small buffer and appended whole; what
// the hand-made forms do not cover goes to Qt's formatting.
class CsvWriter {
  public:
    explicit CsvWriter(QByteArray& text) : text_(text) {}

    // yyyy-mm-dd
    void Date(const QDate& date) {
        int year = 0;
        int month = 0;
        int day = 0;
        date.getDate(&year, &month, &day);
        if (year < 0 || year > 9999) return AppendFormatted(date.toString(Qt::ISODate).toLatin1());
        Digits(year, 4);
        Char('-');
        Digits(month, 2);
        Char('-');
        Digits(day, 2);
    }
    // hh:mm or hh:mm:ss
    void Time(const QTime& time, bool withSeconds) {
        Digits(time.hour(), 2);
        Char(':');
        Digits(time.minute(), 2);
        if (!withSeconds) return;
        Char(':');
        Digits(time.second(), 2);
    }
    // Three decimals as in the table, with a comma whatever the locale; no cut to a field
    // width. Written as Qt writes it: a tie rounds away from zero and -0 loses its sign.
    void Value(double value) {
        constexpr double kPlain = 1e9;  // far within the digits of a double
        if (!(std::fabs(value) < kPlain))
            return AppendFormatted(QByteArray::number(value, 'f', 3).replace('.', ','));
        if (value == 0.0) value = 0.0;
        const double halves = value * 2000;
        const bool tie =
            std::fma(value, 2000, -halves) == 0.0 && std::fmod(std::fabs(halves), 2.0) == 1.0;
        if (tie) value = std::nextafter(value, value > 0 ? kPlain : -kPlain);
        const auto written =
            std::to_chars(end_, std::end(buffer_), value, std::chars_format::fixed, 3);
        *(written.ptr - 4) = ',';
        end_ = written.ptr;
    }
    void Char(char c) { *end_++ = c; }
    void EndRow() {
        for (const char c : std::string_view(kRowEnd)) Char(c);
        Flush();
    }

  private:
    void Digits(int number, int width) {
        for (int i = width - 1; i >= 0; --i) {
            end_[i] = static_cast<char>('0' + number % 10);
            number /= 10;
        }
        end_ += width;
    }
    void AppendFormatted(const QByteArray& formatted) {
        Flush();
        text_ += formatted;
    }
    void Flush() {
        text_.append(buffer_, end_ - buffer_);
        end_ = buffer_;
    }

    QByteArray& text_;
    // A date, a time and eight values of at most 14 characters, with separators.
    char buffer_[256];
    char* end_ = buffer_;
};

}  // namespace

QByteArray CsvText(const ExportRows& rows, DataView& view) {
    const int channels = rows.Channels();
    const int records = rows.Count();
    const bool withSeconds = rows.WithSeconds();
    QByteArray text = kByteOrderMark + HeaderRow(channels);
    text.reserve(text.size() + qsizetype{records} * (20 + 12 * channels));
    view.RepaintWindow();
    view.ShowGauge(records);
    CsvWriter writer(text);
    for (int r = 1; r <= records; ++r) {
        view.SetGaugeProgress(r);
        const LocalStamp stamp = rows.Stamp(r);
        writer.Date(stamp.date);
        writer.Char(kSeparator);
        writer.Time(stamp.time, withSeconds);
        for (int c = 1; c <= channels; ++c) {
            writer.Char(kSeparator);
            writer.Value(rows.Value(r, c));
        }
        writer.EndRow();
    }
    return text;
}

bool ExportCsv(const QString& path, const ExportRows& rows, Messages& messages, DataView& view) {
    return WriteExportFile(path, CsvText(rows, view), messages);
}

QByteArray CsvText(const DownloadStore& store, const Conversion& conversion, DataView& view) {
    return CsvText(DownloadRows(store, conversion), view);
}

bool ExportCsv(const QString& path, const DownloadStore& store, const Conversion& conversion,
               Messages& messages, DataView& view) {
    return ExportCsv(path, DownloadRows(store, conversion), messages, view);
}

}  // namespace vkm
