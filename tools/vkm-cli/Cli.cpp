/*
 * Turns a command line into one command call and an exit code. Run parses the arguments, looks the
 * command up in the table of shapes and holds the file count, options, dates and output format
 * against that shape. The first check to fail prints its reason and ends with the usage code, so a
 * command starts only on arguments that fit. What passes is copied into one Options value, and the
 * shape's function runs on a Console over the caller's streams.
 */
#include "Cli.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <functional>
#include <map>

#include "Commands.h"
#include "Console.h"
#include "core/ProgramFiles.h"
#include "core/ProgramFolder.h"

namespace vkm::cli {
namespace {

// Plain UTF-8 bytes, which Run decodes with fromUtf8 for the help text. The exit codes listed at
// its end have to agree with the kExit constants in Cli.h.
const char* const kDescription =
    "Servis záznamníku VKM z příkazové řádky.\n"
    "  info --port PORT                     stav záznamníku (čtyři řádky)\n"
    "  download --port PORT [--full] -o SOUBOR.odb\n"
    "                                       stažení dat do souboru ODB (a do archivu)\n"
    "  export SOUBOR.odb --site OBJEKT [--register VKM.DBF] [--db URL]\n"
    "         -o SOUBOR.dbf|.csv|.odb       převod dat jako \"Ulož\"\n"
    "  sites [--register VKM.DBF]           seznam objektů registru\n"
    "  history sites [--db URL]             objekty historie, počty stažení a záznamů\n"
    "  history import [--site OBJEKT [--relink]] [--register VKM.DBF] [--db URL]\n"
    "                 SOUBOR|SLOŽKA...      soubory ODB (a archiv) do historie\n"
    "  history export --site OBJEKT [--from RRRR-MM-DD] [--to RRRR-MM-DD] [--db URL]\n"
    "                 -o SOUBOR.csv|.dbf|-  historie objektu jako \"Ulož\"\n"
    "  history sync [--db URL]              do historie, co z archivu a deníku chybí\n"
    "  history rebuild [--db URL]           historie znovu z archivu stažených dat\n"
    "Formát výstupu download, export a history export určí přípona (.dbf, .csv, .odb)\n"
    "nebo --format; soubor bez přípony a bez --format je chybné použití.\n"
    "-o - zapíše CSV nebo ODB na standardní výstup.\n"
    "Návratový kód: 0 hotovo, 1 chyba záznamníku (i neúplná odpověď) nebo souboru,\n"
    "2 chybné použití, 3 záznamník odpověděl, že neobsahuje data.";

// Compared with the whole value of -o, so a file named "-" can only be written through a path such
// as "./-".
const QString kStandardOutput = QStringLiteral("-");

// What a command needs and allows: its options, how many file arguments follow it and the
// formats it writes (the first one to standard output when --format is not given).
struct CommandShape {
    // Each of these must be set with a non-empty value. A flag such as "full" carries no value and
    // would be refused every time if it stood here.
    QStringList required;
    // Long option names only. The required ones are repeated here, or ForeignOption would reject
    // what the command needs.
    QStringList allowed;
    int files = 0;  // kOneOrMore: at least one
    // Empty for a command that writes no file: ChooseFormat is then skipped and Options keeps its
    // default format.
    QList<OutputFormat> formats;
    std::function<int(const Options&, Console&)> run;
};

// Negative, so it can never equal the size of a list of files.
constexpr int kOneOrMore = -1;

// The key is the whole command with one space between its words, as Run joins them. The order of
// formats matters: "export ... -o -" writes CSV because Csv stands first in its row, while
// download has only ODB to give. A new option has to be added to the row of every command that
// accepts it, besides being declared in Run.
const std::map<QString, CommandShape>& Shapes() {
    static const std::map<QString, CommandShape> shapes = {
        {QStringLiteral("info"), {{"port"}, {"port"}, 0, {}, Info}},
        {QStringLiteral("download"),
         {{"port", "output"},
          {"port", "output", "full", "format"},
          0,
          {OutputFormat::Odb},
          Download}},
        {QStringLiteral("export"),
         {{"site", "output"},
          {"site", "output", "register", "format", "db"},
          1,
          {OutputFormat::Csv, OutputFormat::Dbf, OutputFormat::Odb},
          Export}},
        {QStringLiteral("sites"), {{}, {"register"}, 0, {}, Sites}},
        {QStringLiteral("history sites"), {{}, {"db"}, 0, {}, HistorySites}},
        {QStringLiteral("history import"),
         {{}, {"db", "site", "relink", "register"}, kOneOrMore, {}, HistoryImport}},
        {QStringLiteral("history export"),
         {{"site", "output"},
          {"db", "site", "from", "to", "output", "format"},
          0,
          {OutputFormat::Csv, OutputFormat::Dbf},
          HistoryExport}},
        {QStringLiteral("history sync"), {{}, {"db"}, 0, {}, HistorySync}},
        {QStringLiteral("history rebuild"), {{}, {"db"}, 0, {}, HistoryRebuild}},
    };
    return shapes;
}

// Serves both the value of --format and the file extension. The keys are lower case because
// ChooseFormat lowers the name before it looks here.
const std::map<QString, OutputFormat>& FormatNames() {
    static const std::map<QString, OutputFormat> names = {
        {QStringLiteral("dbf"), OutputFormat::Dbf},
        {QStringLiteral("csv"), OutputFormat::Csv},
        {QStringLiteral("odb"), OutputFormat::Odb},
    };
    return names;
}

// Returns the usage exit code itself, so a failed check in Run can print its reason and leave in
// one statement.
int WrongUse(Streams& streams, const QString& why) {
    streams.err << QStringLiteral("Chybné použití: ") << why << '\n'
                << QStringLiteral("Nápověda: vkm-cli --help") << '\n';
    streams.err.flush();
    return kExitUsage;
}

// The option of `parser` the command does not allow, or empty.
QString ForeignOption(const QCommandLineParser& parser, const CommandShape& shape) {
    for (const QString& name : parser.optionNames()) {
        // The parser gives names as they were typed: "-o x.csv" comes as "o", while the shapes
        // list "output". The other short name, "h", never gets this far, since Run answers help
        // first. Another option with a short name would need its own mapping here.
        const QString longName = name == u'o' ? QStringLiteral("output") : name;
        if (!shape.allowed.contains(longName)) return name;
    }
    return {};
}

// The format the command writes: --format, else the output's extension, else for standard
// output the command's first format. Empty `why` when it is one the command writes.
struct FormatChoice {
    // Means something only while `why` is empty. The error returns value-initialise it, which
    // gives Dbf and not the default written here.
    OutputFormat format = OutputFormat::Odb;
    QString why;
};

// --format wins over the extension: "-o data.txt --format csv" gives CSV. Without it "-o data.ODB"
// is lowered to "odb" and gives ODB, which download accepts and history export refuses, as its
// shape does not list that format.
FormatChoice ChooseFormat(const QString& command, const CommandShape& shape, const QString& output,
                          const QString& formatOption) {
    const bool standardOutput = output == kStandardOutput;
    QString name = formatOption.toLower();
    // suffix() takes only what follows the last dot, so "site.2020.csv" gives "csv".
    if (name.isEmpty() && !standardOutput) name = QFileInfo(output).suffix().toLower();
    if (name.isEmpty() && !standardOutput) {
        return {
            {},
            QStringLiteral("%1: soubor %2 nemá příponu (.dbf, .csv, .odb); formát určí --format")
                .arg(command, output)};
    }
    // Only standard output without --format is left here. front() needs a non-empty list, which
    // Run checks before it calls this function.
    if (name.isEmpty()) return {shape.formats.front(), {}};
    const auto known = FormatNames().find(name);
    // An unknown name and a known format outside the shape end alike; the message blames --format
    // when it was given and the extension otherwise.
    if (known == FormatNames().end() || !shape.formats.contains(known->second)) {
        return {{},
                formatOption.isEmpty()
                    ? QStringLiteral("%1 nezapisuje soubor s příponou „%2“").arg(command, name)
                    : QStringLiteral("%1 nezapisuje formát %2").arg(command, formatOption)};
    }
    // DBF is written by ExportDbf to a path, with no variant that yields bytes for WriteOutput.
    // Refusing it here lets the commands call ExportDbf without looking at toStandardOutput.
    if (standardOutput && known->second == OutputFormat::Dbf)
        return {{}, QStringLiteral("DBF nelze zapsat na standardní výstup")};
    return {known->second, {}};
}

// Where the register is looked for when --register is not given: as the window program.
QString RegisterHelp() {
    const ProgramFolders folders = InstalledProgramFolders();
    const QString user = ProgramFilePath(folders.userDir, QStringLiteral("VKM.DBF"));
    // From a system folder only the user's copy is named; elsewhere the program's own folder comes
    // first and the user's folder is the fallback.
    if (IsSystemFolder(folders.executableDir))
        return QStringLiteral("Registr objektů (jinak %1, jako v okenním programu).").arg(user);
    return QStringLiteral(
               "Registr objektů (jinak VKM.DBF ve složce programu jako v okenním programu: %1, "
               "nelze-li tam psát, %2).")
        .arg(ProgramFilePath(folders.executableDir, QStringLiteral("VKM.DBF")), user);
}

}  // namespace

// The checks run from the general to the particular, and a wrong command line gets one message,
// that of the first check it fails.
int Run(const QStringList& arguments, Streams streams) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromUtf8(kDescription));
    // Help and version are ordinary options here, so their text goes to the caller's stream and
    // Run returns normally.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Tato nápověda."));
    const QCommandLineOption version(QStringLiteral("version"), QStringLiteral("Verze programu."));
    const QCommandLineOption port(QStringLiteral("port"),
                                  QStringLiteral("Sériový port záznamníku (ttyUSB0, COM3)."),
                                  QStringLiteral("PORT"));
    const QCommandLineOption full(QStringLiteral("full"),
                                  QStringLiteral("Celá paměť (jako \"FullMem\")."));
    const QCommandLineOption output({QStringLiteral("o"), QStringLiteral("output")},
                                    QStringLiteral("Soubor, který se zapíše; - standardní výstup."),
                                    QStringLiteral("SOUBOR"));
    const QCommandLineOption format(QStringLiteral("format"),
                                    QStringLiteral("Formát výstupu: dbf, csv nebo odb."),
                                    QStringLiteral("FORMÁT"));
    const QCommandLineOption site(QStringLiteral("site"), QStringLiteral("Objekt z registru."),
                                  QStringLiteral("OBJEKT"));
    const QCommandLineOption relink(
        QStringLiteral("relink"),
        QStringLiteral("Přiřadit k objektu i data přiřazená v historii jinam."));
    // The description is built on every run, whether or not help is asked for, because the options
    // are declared before the arguments are parsed.
    const QCommandLineOption registerFile(QStringLiteral("register"), RegisterHelp(),
                                          QStringLiteral("VKM.DBF"));
    const QCommandLineOption db(QStringLiteral("db"),
                                QStringLiteral("Historie: soubor SQLite nebo postgresql://..."),
                                QStringLiteral("URL"));
    const QCommandLineOption from(QStringLiteral("from"), QStringLiteral("Od dne (včetně)."),
                                  QStringLiteral("RRRR-MM-DD"));
    const QCommandLineOption to(QStringLiteral("to"), QStringLiteral("Do dne (včetně)."),
                                QStringLiteral("RRRR-MM-DD"));
    parser.addOptions(
        {help, version, port, full, output, format, site, relink, registerFile, db, from, to});
    parser.addPositionalArgument(QStringLiteral("příkaz"),
                                 QStringLiteral("info, download, export, sites nebo history"));

    // parse() only reports a failure. process() would print the message and end the process
    // itself, past the caller's streams and the exit codes of this program.
    if (!parser.parse(arguments)) return WrongUse(streams, parser.errorText());
    // Answered before the command is looked at, so "--help" works alone or beside an incomplete
    // command. With both options set, help wins.
    if (parser.isSet(help) || parser.isSet(version)) {
        streams.out << (parser.isSet(help) ? parser.helpText()
                                           : QStringLiteral("vkm-cli " VKM_VERSION "\n"));
        streams.out.flush();
        return kExitOk;
    }
    const QStringList positional = parser.positionalArguments();
    if (positional.isEmpty()) return WrongUse(streams, QStringLiteral("chybí příkaz"));
    // "history" takes the word after it as its own command.
    const qsizetype words = positional[0] == u"history" && positional.size() > 1 ? 2 : 1;
    // "history export" takes two words and leaves no files; "export a.odb" takes one word and
    // leaves a.odb as the file. With "history x" the command is "history x", which the lookup
    // below refuses.
    const QString command = positional.first(words).join(u' ');
    const QStringList files = positional.sliced(words);
    if (command == u"history") {
        return WrongUse(streams,
                        QStringLiteral("history čeká příkaz: sites, import, export nebo rebuild"));
    }
    const auto shape = Shapes().find(command);
    if (shape == Shapes().end())
        return WrongUse(streams, QStringLiteral("neznámý příkaz %1").arg(command));
    const int wanted = shape->second.files;
    // An exact count refuses surplus files too: "info a.odb" has one file where none is wanted.
    if (wanted == kOneOrMore ? files.isEmpty() : files.size() != wanted) {
        return WrongUse(streams, wanted == kOneOrMore
                                     ? QStringLiteral("%1 čeká aspoň jeden soubor").arg(command)
                                 : wanted == 1
                                     ? QStringLiteral("%1 čeká právě jeden soubor").arg(command)
                                     : QStringLiteral("%1 nečeká žádný soubor").arg(command));
    }
    for (const QString& name : shape->second.required) {
        // The parser knows the aliases, so -o satisfies "output". An empty value, as in --port "",
        // counts as missing.
        if (!parser.isSet(name) || parser.value(name).isEmpty())
            return WrongUse(streams, QStringLiteral("%1 potřebuje --%2").arg(command, name));
    }
    if (const QString foreign = ForeignOption(parser, shape->second); !foreign.isEmpty()) {
        return WrongUse(streams, QStringLiteral("%1 nezná volbu %2").arg(command, foreign));
    }
    // An option that was not given has an empty value and so an invalid date, which later stands
    // for an open end of the range. Only an option that is set and still invalid is an error.
    const QDate fromDate = QDate::fromString(parser.value(from), Qt::ISODate);
    const QDate toDate = QDate::fromString(parser.value(to), Qt::ISODate);
    if ((parser.isSet(from) && !fromDate.isValid()) || (parser.isSet(to) && !toDate.isValid()))
        return WrongUse(streams, QStringLiteral("datum se píše RRRR-MM-DD"));

    Options options;
    // value() of an option not given is an empty string, and the commands read an empty db or
    // registerPath as a call for the default place.
    options.port = parser.value(port);
    options.fullMemory = parser.isSet(full);
    options.output = parser.value(output);
    options.toStandardOutput = options.output == kStandardOutput;
    if (!shape->second.formats.isEmpty()) {
        const FormatChoice choice =
            ChooseFormat(command, shape->second, options.output, parser.value(format));
        if (!choice.why.isEmpty()) return WrongUse(streams, choice.why);
        options.format = choice.format;
    }
    // value(0) is an empty string when there are no files, where indexing would be out of range.
    options.odbFile = files.value(0);
    options.files = files;
    options.db = parser.value(db);
    options.from = fromDate;
    options.to = toDate;
    options.site = parser.value(site);
    options.relink = parser.isSet(relink);
    options.registerPath = parser.value(registerFile);
    // Holds references to the caller's streams and must live as long as the command, which uses it
    // as its message box, gauge and status panel.
    Console console(streams.out, streams.err, streams.errIsTerminal);
    return shape->second.run(options, console);
}

}  // namespace vkm::cli
