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
    "Návratový kód: 0 hotovo, 1 chyba záznamníku nebo souboru, 2 chybné použití.";

// What a command needs and allows: its options and how many file arguments follow it.
struct CommandShape {
    QStringList required;
    QStringList allowed;
    int files = 0;
    std::function<int(const Options&, Console&)> run;
};

const std::map<QString, CommandShape>& Shapes() {
    static const std::map<QString, CommandShape> shapes = {
        {QStringLiteral("info"), {{"port"}, {"port"}, 0, Info}},
        {QStringLiteral("download"), {{"port", "output"}, {"port", "output", "full"}, 0, Download}},
        {QStringLiteral("export"), {{"site", "output"}, {"site", "output", "register"}, 1, Export}},
        {QStringLiteral("sites"), {{}, {"register"}, 0, Sites}},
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
    parser.addOptions({help, port, full, output, site, registerFile});
    parser.addPositionalArgument(QStringLiteral("příkaz"),
                                 QStringLiteral("info, download, export nebo sites"));

    if (!parser.parse(arguments)) return WrongUse(streams, parser.errorText());
    if (parser.isSet(help)) {
        streams.out << parser.helpText();
        streams.out.flush();
        return kExitOk;
    }
    const QStringList positional = parser.positionalArguments();
    if (positional.isEmpty()) return WrongUse(streams, QStringLiteral("chybí příkaz"));
    const auto shape = Shapes().find(positional[0]);
    if (shape == Shapes().end())
        return WrongUse(streams, QStringLiteral("neznámý příkaz %1").arg(positional[0]));
    if (positional.size() - 1 != shape->second.files) {
        return WrongUse(streams,
                        shape->second.files == 1
                            ? QStringLiteral("%1 čeká právě jeden soubor").arg(positional[0])
                            : QStringLiteral("%1 nečeká žádný soubor").arg(positional[0]));
    }
    for (const QString& name : shape->second.required) {
        if (!parser.isSet(name) || parser.value(name).isEmpty())
            return WrongUse(streams, QStringLiteral("%1 potřebuje --%2").arg(positional[0], name));
    }
    if (const QString foreign = ForeignOption(parser, shape->second); !foreign.isEmpty()) {
        return WrongUse(streams, QStringLiteral("%1 nezná volbu %2").arg(positional[0], foreign));
    }

    Options options;
    options.port = parser.value(port);
    options.fullMemory = parser.isSet(full);
    options.output = parser.value(output);
    options.odbFile = positional.value(1);
    options.site = parser.value(site);
    options.registerPath = parser.value(registerFile);
    Console console(streams.out, streams.err, streams.errIsTerminal);
    return shape->second.run(options, console);
}

}  // namespace vkm::cli
