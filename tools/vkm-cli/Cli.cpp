#include "Cli.h"

#include <QCommandLineParser>
#include <functional>
#include <map>

#include "Commands.h"
#include "Console.h"

namespace vkm::cli {
namespace {

const char* const kDescription =
    "Servis záznamníku VKM z příkazové řádky.\n"
    "  info --port P                        stav záznamníku (čtyři řádky)\n"
    "  download --port P [--full] -o F.odb  stažení dat do souboru ODB (a do archivu)\n"
    "  export F.odb --site OBJEKT [--register VKM.DBF] -o F.dbf\n"
    "                                       převod na tabulku DBF jako \"Ulož\"\n"
    "  sites [--register VKM.DBF]           seznam objektů registru\n"
    "  history sites [--db URL]             objekty historie, počty stažení a záznamů\n"
    "  history import [--site OBJEKT] [--register VKM.DBF] [--db URL] SOUBOR|SLOŽKA...\n"
    "                                       soubory ODB (a archiv) do historie\n"
    "  history export --site OBJEKT [--from RRRR-MM-DD] [--to RRRR-MM-DD] [--db URL]\n"
    "                 -o F.csv|F.dbf        historie objektu jako \"Ulož\"\n"
    "  history rebuild [--db URL]           historie znovu z archivu stažených dat\n"
    "Návratový kód: 0 hotovo, 1 chyba záznamníku nebo souboru, 2 chybné použití.";

// What a command needs and allows: its options and how many file arguments follow it.
struct CommandShape {
    QStringList required;
    QStringList allowed;
    int files = 0;  // kOneOrMore: at least one
    std::function<int(const Options&, Console&)> run;
};

constexpr int kOneOrMore = -1;

const std::map<QString, CommandShape>& Shapes() {
    static const std::map<QString, CommandShape> shapes = {
        {QStringLiteral("info"), {{"port"}, {"port"}, 0, Info}},
        {QStringLiteral("download"), {{"port", "output"}, {"port", "output", "full"}, 0, Download}},
        {QStringLiteral("export"), {{"site", "output"}, {"site", "output", "register"}, 1, Export}},
        {QStringLiteral("sites"), {{}, {"register"}, 0, Sites}},
        {QStringLiteral("history sites"), {{}, {"db"}, 0, HistorySites}},
        {QStringLiteral("history import"),
         {{}, {"db", "site", "register"}, kOneOrMore, HistoryImport}},
        {QStringLiteral("history export"),
         {{"site", "output"}, {"db", "site", "from", "to", "output"}, 0, HistoryExport}},
        {QStringLiteral("history rebuild"), {{}, {"db"}, 0, HistoryRebuild}},
    };
    return shapes;
}

int WrongUse(Streams& streams, const QString& why) {
    streams.err << QStringLiteral("Chybné použití: ") << why << '\n'
                << QStringLiteral("Nápověda: vkm-cli --help") << '\n';
    streams.err.flush();
    return kExitUsage;
}

// The option of `parser` the command does not allow, or empty.
QString ForeignOption(const QCommandLineParser& parser, const CommandShape& shape) {
    for (const QString& name : parser.optionNames()) {
        const QString longName = name == u'o' ? QStringLiteral("output") : name;
        if (!shape.allowed.contains(longName)) return name;
    }
    return {};
}

}  // namespace

int Run(const QStringList& arguments, Streams streams) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromUtf8(kDescription));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Tato nápověda."));
    const QCommandLineOption port(QStringLiteral("port"),
                                  QStringLiteral("Sériový port záznamníku (ttyUSB0, COM3)."),
                                  QStringLiteral("P"));
    const QCommandLineOption full(QStringLiteral("full"),
                                  QStringLiteral("Celá paměť (jako \"FullMem\")."));
    const QCommandLineOption output({QStringLiteral("o"), QStringLiteral("output")},
                                    QStringLiteral("Soubor, který se zapíše."),
                                    QStringLiteral("FILE"));
    const QCommandLineOption site(QStringLiteral("site"), QStringLiteral("Objekt z registru."),
                                  QStringLiteral("OBJEKT"));
    const QCommandLineOption registerFile(
        QStringLiteral("register"), QStringLiteral("Registr objektů (VKM.DBF vedle programu)."),
        QStringLiteral("VKM.DBF"));
    const QCommandLineOption db(QStringLiteral("db"),
                                QStringLiteral("Historie: soubor SQLite nebo postgresql://..."),
                                QStringLiteral("URL"));
    const QCommandLineOption from(QStringLiteral("from"), QStringLiteral("Od dne (včetně)."),
                                  QStringLiteral("RRRR-MM-DD"));
    const QCommandLineOption to(QStringLiteral("to"), QStringLiteral("Do dne (včetně)."),
                                QStringLiteral("RRRR-MM-DD"));
    parser.addOptions({help, port, full, output, site, registerFile, db, from, to});
    parser.addPositionalArgument(QStringLiteral("příkaz"),
                                 QStringLiteral("info, download, export, sites nebo history"));

    if (!parser.parse(arguments)) return WrongUse(streams, parser.errorText());
    if (parser.isSet(help)) {
        streams.out << parser.helpText();
        streams.out.flush();
        return kExitOk;
    }
    const QStringList positional = parser.positionalArguments();
    if (positional.isEmpty()) return WrongUse(streams, QStringLiteral("chybí příkaz"));
    // "history" takes the word after it as its own command.
    const qsizetype words = positional[0] == u"history" && positional.size() > 1 ? 2 : 1;
    const QString command = positional.first(words).join(u' ');
    const QStringList files = positional.sliced(words);
    const auto shape = Shapes().find(command);
    if (shape == Shapes().end())
        return WrongUse(streams, QStringLiteral("neznámý příkaz %1").arg(command));
    const int wanted = shape->second.files;
    if (wanted == kOneOrMore ? files.isEmpty() : files.size() != wanted) {
        return WrongUse(streams, wanted == kOneOrMore
                                     ? QStringLiteral("%1 čeká aspoň jeden soubor").arg(command)
                                 : wanted == 1
                                     ? QStringLiteral("%1 čeká právě jeden soubor").arg(command)
                                     : QStringLiteral("%1 nečeká žádný soubor").arg(command));
    }
    for (const QString& name : shape->second.required) {
        if (!parser.isSet(name) || parser.value(name).isEmpty())
            return WrongUse(streams, QStringLiteral("%1 potřebuje --%2").arg(command, name));
    }
    if (const QString foreign = ForeignOption(parser, shape->second); !foreign.isEmpty()) {
        return WrongUse(streams, QStringLiteral("%1 nezná volbu %2").arg(command, foreign));
    }
    const QDate fromDate = QDate::fromString(parser.value(from), Qt::ISODate);
    const QDate toDate = QDate::fromString(parser.value(to), Qt::ISODate);
    if ((parser.isSet(from) && !fromDate.isValid()) || (parser.isSet(to) && !toDate.isValid()))
        return WrongUse(streams, QStringLiteral("datum se píše RRRR-MM-DD"));

    Options options;
    options.port = parser.value(port);
    options.fullMemory = parser.isSet(full);
    options.output = parser.value(output);
    options.odbFile = files.value(0);
    options.files = files;
    options.db = parser.value(db);
    options.from = fromDate;
    options.to = toDate;
    options.site = parser.value(site);
    options.registerPath = parser.value(registerFile);
    Console console(streams.out, streams.err, streams.errIsTerminal);
    return shape->second.run(options, console);
}

}  // namespace vkm::cli
