/*
 * Turns the bytes of an ODB file back into a download store. ReadOdbFile fetches a bounded number
 * of bytes, ParseOdb splits them into lines and checks header and data, and LoadOdb fills a store
 * from the result and fixes its reference instant. Up to that point a failure travels as a fault
 * text, where empty means success; OpenOdb turns it into one message. LoadOdb does no checks of
 * its own, so it must be given contents that parsed without a fault.
 */
#include "data/OdbReader.h"

#include <QFile>
#include <QFileInfo>
#include <array>

#include "core/LocalTime.h"
#include "data/ArchiveJournal.h"
#include "data/DownloadArchive.h"
#include "data/OdbPacking.h"
#include "data/RecordStamps.h"
#include "link/LoggerIntervals.h"

namespace vkm {
namespace {

// "8 2099 12 31 23 59 3600 " and the line end, with room to spare.
constexpr qint64 kMaxHeaderBytes = 64;
constexpr int kHeaderNumbers = 7;
// Five digits keep a parsed number at 99999 or less, so the arithmetic in ParseHeader cannot
// overflow an int.
constexpr int kMaxNumberDigits = 5;
constexpr int kMaxChannels = 16;  // as many as a logger has

// The lines are views into the bytes given to SplitLines, so those bytes must outlive this value.
struct Lines {
    std::vector<QByteArrayView> lines;
    bool endedLast = true;  // the last line has its CR LF
};

// Splits at CR LF; a CR or LF anywhere else stays in a line and is refused there.
Lines SplitLines(QByteArrayView bytes) {
    Lines result;
    while (!bytes.isEmpty()) {
        // "a", CR LF, "b" gives two lines with endedLast false; with a CR LF after "b" it stays
        // true and no empty third line appears. Two line ends in a row do give an empty line,
        // which is refused later.
        const qsizetype end = bytes.indexOf(odb::kLineEnd);
        if (end < 0) {
            result.lines.push_back(bytes);
            result.endedLast = false;
            break;
        }
        result.lines.push_back(bytes.first(end));
        bytes = bytes.sliced(end + odb::kLineEndChars);
    }
    return result;
}

// Seven decimal numbers, each followed by exactly one blank.
bool ParseHeader(QByteArrayView line, std::array<int, kHeaderNumbers>& numbers) {
    for (int& number : numbers) {
        const qsizetype blank = line.indexOf(' ');
        // Below 1 covers both a missing blank (-1) and an empty number (0). A sign is refused by
        // the digit test, so the numbers are never negative.
        if (blank < 1 || blank > kMaxNumberDigits) return false;
        number = 0;
        for (const char c : line.first(blank)) {
            if (c < '0' || c > '9') return false;
            number = number * 10 + (c - '0');
        }
        line = line.sliced(blank + 1);
    }
    // Anything after the seventh blank makes the header bad.
    return line.isEmpty();
}

// Returns the fault, empty on success. The contents are filled only after every check has passed.
QString HeaderFault(OdbContents& contents, QByteArrayView line) {
    std::array<int, kHeaderNumbers> n{};
    if (!ParseHeader(line, n)) return QStringLiteral("chybná hlavička");
    const auto [channels, year, month, day, hour, minute, interval] = n;
    const QDate date(year, month, day);
    if (channels < 1 || channels > kMaxChannels)
        return QStringLiteral("počet kanálů %1 není 1 až %2").arg(channels).arg(kMaxChannels);
    // The store keeps a two-digit year that the export puts "20" in front of.
    if (year < 2000 || year > 2099 || !date.isValid() || hour > 23 || minute > 59)
        return QStringLiteral("chybné datum nebo čas v hlavičce");
    // 0: a download whose interval the logger did not tell; its readings are kept unstamped.
    if (interval != 0 && !IntervalOfSeconds(interval))
        return QStringLiteral("neznámý interval %1 s").arg(interval);
    // ParseHeader lets through numbers up to 99999; the checks above have narrowed them to a real
    // date and time and to 1 to 16 channels, which later divisions by the channel count rely on.
    contents.channelCount = channels;
    contents.date = date;
    contents.time = QTime(hour, minute);
    contents.intervalSeconds = interval;
    return {};
}

// Unpacks one data line; `number` counts lines from 1 for the message.
QString AppendReadings(std::vector<std::uint16_t>& readings, QByteArrayView line, qsizetype number,
                       bool last) {
    // Only the last line may be shorter than 128 characters, but it too needs at least one whole
    // pair. For 130 readings the data lines are 128, 128 and 4 characters long.
    if (line.isEmpty() || line.size() % 2 != 0 || line.size() > odb::kLineChars ||
        (!last && line.size() != odb::kLineChars)) {
        return QStringLiteral("řádek %1 má chybnou délku").arg(number);
    }
    for (qsizetype i = 0; i < line.size(); i += 2) {
        const auto reading = odb::UnpackReading(line[i], line[i + 1]);
        if (!reading) return QStringLiteral("znak mimo rozsah na řádku %1").arg(number);
        readings.push_back(*reading);
    }
    return {};
}

QString NoOdbMessage(const QString& path, const QString& reason) {
    return QStringLiteral("Soubor %1 není soubor dat VKM (ODB): %2.")
        .arg(QFileInfo(path).fileName(), reason);
}

// The defaults suit a file without a usable archive name: its completeness is then unknown and
// taken as given.
struct FileReference {
    QDateTime instant;
    OdbReference found = OdbReference::Header;
    bool complete = true;
};

// The reference instant: an archive copy's name is exact where it agrees with the header
// (a renamed copy does not); otherwise the header's local time.
FileReference ReferenceOf(const OdbContents& contents, const QString& path) {
    if (const auto name = ReadArchiveName(QFileInfo(path).fileName())) {
        const QDateTime& wall = name->reference;
        // Compared to the minute only, as the header holds no seconds. The name's completeness
        // mark is used only when this agreement holds.
        if (wall.date() == contents.date && wall.time().hour() == contents.time.hour() &&
            wall.time().minute() == contents.time.minute()) {
            return {wall, OdbReference::ArchiveName, name->complete};
        }
    }
    const LocalInstant local = ResolveLocalTime(contents.date, contents.time);
    switch (local.kind) {
        case LocalInstant::Kind::Skipped:
            return {local.instant, OdbReference::HeaderSkipped};
        case LocalInstant::Kind::Repeated:
            return {local.instant, OdbReference::HeaderRepeated};
        case LocalInstant::Kind::Unique:
            break;
    }
    return {local.instant, OdbReference::Header};
}

}  // namespace

// Each full data line counts 130 bytes, its 128 characters and the CR LF, on top of the 64 allowed
// for the header.
qint64 MaxOdbFileBytes() {
    return kMaxHeaderBytes +
           kMaxOdbReadings / odb::kReadingsPerLine * (odb::kLineChars + odb::kLineEndChars);
}

// The checks run from cheap to costly, and the first fault ends the work: size, line ends, header,
// each data line, then the number of readings.
OdbParse ParseOdb(const QByteArray& bytes) {
    OdbParse parse;
    if (bytes.size() > MaxOdbFileBytes()) {
        parse.fault = QStringLiteral("soubor je větší než největší soubor ODB");
        return parse;
    }
    const Lines split = SplitLines(bytes);
    // An empty file has no lines at all, and a single line without its CR LF is a header cut
    // short; both are reported as a bad header.
    if (split.lines.empty() || !split.endedLast) {
        parse.fault = split.lines.size() <= 1 ? QStringLiteral("chybná hlavička")
                                              : QStringLiteral("poslední řádek není ukončen");
        return parse;
    }
    parse.fault = HeaderFault(parse.contents, split.lines.front());
    std::vector<std::uint16_t>& readings = parse.contents.readings;
    const qsizetype lineCount = static_cast<qsizetype>(split.lines.size());
    // i + 1 is the line number for the message, and it equals lineCount exactly on the last line.
    // A header fault keeps the loop from starting.
    for (qsizetype i = 1; i < lineCount && parse.fault.isEmpty(); ++i)
        parse.fault = AppendReadings(readings, split.lines[i], i + 1, i + 1 == lineCount);
    // The size limit alone does not settle this: a header shorter than its 64 bytes leaves room
    // for extra readings.
    if (parse.fault.isEmpty() && static_cast<qint64>(readings.size()) > kMaxOdbReadings)
        parse.fault =
            QStringLiteral("více měření, než se vejde do paměti (%1)").arg(kMaxOdbReadings);
    // A fault found halfway leaves readings behind; they are dropped so that a refused file yields
    // no partial data.
    if (!parse.fault.isEmpty()) parse.contents = {};
    return parse;
}

QString ReferenceNote(OdbReference found) {
    switch (found) {
        case OdbReference::HeaderSkipped:
            return QStringLiteral(
                "čas v hlavičce při změně času neexistuje: bráno podle času před změnou");
        case OdbReference::HeaderRepeated:
            return QStringLiteral("čas v hlavičce byl při změně času dvakrát: bráno první z nich");
        case OdbReference::ArchiveName:
        case OdbReference::Header:
            break;
    }
    return {};
}

// Fills a new store and leaves the current download alone; the caller decides whether to replace
// it.
OdbDownload LoadOdb(const OdbContents& contents, const QString& path) {
    auto store = std::make_shared<DownloadStore>();
    const int count = static_cast<int>(contents.readings.size());
    for (int k = 1; k <= count; ++k) {
        const std::uint16_t raw = contents.readings[static_cast<std::size_t>(k - 1)];
        // The store counts readings from 1, the vector from 0. Raw 1000 (0x3E8) is stored as low
        // byte 232 and high byte 3.
        store->LowBytes[k] = static_cast<std::uint8_t>(raw & 0xFF);
        store->HighBytes[k] = static_cast<std::uint8_t>(raw >> 8);
    }
    store->ReadingCount = count;
    store->DataChannelCount = static_cast<std::uint8_t>(contents.channelCount);
    store->IntervalSeconds = contents.intervalSeconds;
    store->Source = DownloadSource::File;
    store->SourcePath = path;
    const FileReference reference = ReferenceOf(contents, path);
    store->Complete = reference.complete;
    // A cut-short archive copy's journal beside it keeps the readings asked for.
    const QFileInfo file(path);
    const auto expected = reference.complete
                              ? std::nullopt
                              : JournalExpectedCount(file.absolutePath(), file.fileName());
    // The expected count is never below the count held: 500 readings with 640 in the journal give
    // 640, and with no journal entry 500.
    store->ExpectedCount = std::max(count, expected.value_or(count));
    // This has to follow the setting of IntervalSeconds, which TakeReference rounds by: at 600 s a
    // header time of 9:05 becomes 9:00.
    TakeReference(*store, reference.instant);
    return {std::move(store), reference.found};
}

OdbFile ReadOdbFile(const QString& path) {
    OdbFile read;
    // A pipe or a device would block the open or never end: regular files only.
    const QFileInfo info(path);
    // A path that does not exist passes this test on purpose, so that the open below fails and
    // supplies the system's own wording.
    if (info.exists() && !info.isFile()) {
        read.parse.fault = QStringLiteral("není to obyčejný soubor");
        read.failedAt = OdbFile::Stage::Open;
        return read;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        read.parse.fault = file.errorString();
        read.failedAt = OdbFile::Stage::Open;
        return read;
    }
    // One byte more than the largest ODB file tells a huge file without reading it all.
    const QByteArray bytes = file.read(MaxOdbFileBytes() + 1);
    // Checked before parsing, because a failed read also returns an empty array, which ParseOdb
    // would report as a bad header.
    if (file.error() != QFileDevice::NoError) {
        read.parse.fault = file.errorString();
        read.failedAt = OdbFile::Stage::Read;
        return read;
    }
    // failedAt keeps its default, Content, and has a meaning only if the parse left a fault.
    read.parse = ParseOdb(bytes);
    return read;
}

// An empty fault is the one sign of success; failedAt merely selects the wording of the message.
std::optional<OdbDownload> OpenOdb(const QString& path, Messages& messages) {
    const OdbFile read = ReadOdbFile(path);
    const QString& fault = read.parse.fault;
    if (fault.isEmpty()) return LoadOdb(read.parse.contents, path);
    const QString name = QFileInfo(path).fileName();
    switch (read.failedAt) {
        case OdbFile::Stage::Open:
            messages.Info(QStringLiteral("Soubor %1 nelze otevřít: %2").arg(name, fault));
            break;
        case OdbFile::Stage::Read:
            messages.Info(QStringLiteral("Soubor %1 nelze přečíst: %2").arg(name, fault));
            break;
        case OdbFile::Stage::Content:
            messages.Info(NoOdbMessage(path, fault));
            break;
    }
    return std::nullopt;
}

}  // namespace vkm
