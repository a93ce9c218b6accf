/*
 * Turns the text that says where the history lives into a checked target, and a target into
 * connection options or a text for messages. A server address is split by ParsePostgres, which
 * lets through only known keywords and plain values, since the options are joined with semicolons
 * and split again later. ConnectOptions then adds the timeouts the address left unset. The text
 * itself is kept as the first line of a small file, where empty stands for the default.
 */
#include "history/HistoryTarget.h"

#include <QFile>
#include <QStandardPaths>
#include <QUrl>
#include <QUrlQuery>
#include <algorithm>

#include "core/ProgramFiles.h"

namespace vkm {
namespace {

const QString kLocationFileName = QStringLiteral("VKMHistorie.set");

const QString kPasswordRefused = QStringLiteral(
    "heslo do adresy nepatří; zadejte je v ~/.pgpass, PGPASSWORD nebo souboru služby");

// The libpq keywords a connection string may carry besides host, port, user and database.
const QStringList& PassedKeywords() {
    static const QStringList keywords = {
        QStringLiteral("sslmode"),
        QStringLiteral("sslrootcert"),
        QStringLiteral("sslcert"),
        QStringLiteral("sslkey"),
        QStringLiteral("connect_timeout"),
        QStringLiteral("application_name"),
        QStringLiteral("service"),
        QStringLiteral("target_session_attrs"),
        QStringLiteral("keepalives"),
        QStringLiteral("keepalives_idle"),
        QStringLiteral("keepalives_interval"),
        QStringLiteral("keepalives_count"),
        QStringLiteral("tcp_user_timeout"),
    };
    return keywords;
}

// What every connection gets unless its string says otherwise: a server that takes the
// connection and never answers is given up after 10 s, and one that falls silent later
// (a lost network) within about a minute.
const QStringList& DefaultOptions() {
    static const QStringList options = {
        QStringLiteral("connect_timeout=10"), QStringLiteral("keepalives=1"),
        QStringLiteral("keepalives_idle=30"), QStringLiteral("keepalives_interval=10"),
        QStringLiteral("keepalives_count=3"), QStringLiteral("tcp_user_timeout=60000"),
    };
    return options;
}

// A value QPSQL can pass on unquoted: no blank, quote, backslash or separator that
// would start another keyword.
bool PlainValue(const QString& value) {
    // An empty value passes, so a host, user or database left out of the address is accepted and
    // takes its default.
    for (const QChar c : value) {
        if (c.isSpace() || c == u'\'' || c == u'"' || c == u'\\' || c == u';' || c == u'=')
            return false;
    }
    return true;
}

// libpq's "options": server settings for the session, "-cname=value" separated by blanks
// (for example "-csearch_path=tym"); quoted for libpq, as it may hold blanks.
std::optional<QString> ServerSettings(const QString& value) {
    const QStringList settings = value.split(u' ', Qt::SkipEmptyParts);
    if (settings.isEmpty()) return std::nullopt;
    for (const QString& setting : settings) {
        const qsizetype equals = setting.indexOf(u'=');
        // For "-csearch_path=tym" the equals sign is at 13, so the name is the 11 characters from
        // 2 and the value is "tym". A position below 3 means no sign (-1) or no name ("-c=x" gives
        // 2). "-c name=value" is refused too, as the split leaves "-c" alone.
        if (!setting.startsWith(u"-c") || equals < 3 || !PlainValue(setting.mid(2, equals - 2)) ||
            !PlainValue(setting.mid(equals + 1)))
            return std::nullopt;
    }
    // No piece holds a quote or semicolon by now, so the quotes set here stay closed and the later
    // split at semicolons leaves the value whole.
    return QStringLiteral("options='%1'").arg(settings.join(u' '));
}

HistoryTargetParse Refused(const QString& why) {
    return {std::nullopt, QStringLiteral("Chybné umístění historie: ") + why};
}

// "user:password@" before the host, found also where the rest of the address is wrong.
bool CarriesPassword(const QString& text) {
    const qsizetype start = text.indexOf(QStringLiteral("://")) + 3;
    qsizetype end = start;
    while (end < text.size() && text[end] != u'/' && text[end] != u'?' && text[end] != u'#') ++end;
    const QString authority = text.mid(start, end - start);
    // The last at sign ends the user part, so one inside a password does not hide the colon:
    // "jan:a@b@server" gives "jan:a@b".
    const qsizetype at = authority.lastIndexOf(u'@');
    return at > 0 && authority.left(at).contains(u':');
}

HistoryTargetParse ParsePostgres(const QString& text) {
    if (CarriesPassword(text)) return Refused(kPasswordRefused);
    const QUrl url(text, QUrl::StrictMode);
    // Qt's own reason quotes the whole address, which may hold a secret in its options.
    if (!url.isValid()) {
        return Refused(QStringLiteral(
            "adresa serveru má tvar postgresql://[uživatel@]server[:port]/databáze"));
    }
    HistoryTarget target;
    target.kind = HistoryTarget::Kind::Postgres;
    target.host = url.host();
    target.port = url.port(-1);
    target.user = url.userName();
    target.database = url.path().mid(1);
    if (target.database.contains(u'/')) return Refused(QStringLiteral("chybný název databáze"));
    QStringList options;
    // Query items come after the address parts and replace them; a repeated host, port or user
    // takes its last value.
    for (const auto& [key, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded)) {
        if (key == u"host") {
            target.host = value;
        } else if (key == u"port") {
            bool ok = false;
            target.port = value.toInt(&ok);
            if (!ok) return Refused(QStringLiteral("chybný port %1").arg(value));
        } else if (key == u"user") {
            target.user = value;
        } else if (key == u"password") {
            return Refused(kPasswordRefused);
        } else if (key == u"options") {
            const auto settings = ServerSettings(value);
            if (!settings) return Refused(QStringLiteral("volba options má tvar -cnázev=hodnota"));
            options << *settings;
        } else if (PassedKeywords().contains(key) && PlainValue(value)) {
            options << key + u'=' + value;
        } else {
            // Reached by an unknown key and also by a known one whose value is not plain. Only the
            // key is named, so the value stays out of the message.
            return Refused(QStringLiteral("nepodporovaná volba %1").arg(key));
        }
    }
    // Checked after the loop, so that values from the address and from the query pass the same
    // test.
    if (!PlainValue(target.host) || !PlainValue(target.user) || !PlainValue(target.database))
        return Refused(QStringLiteral("nepovolený znak v adrese"));
    target.options = options.join(u';');
    return {target, {}};
}

}  // namespace

QString HistoryTarget::Describe() const {
    if (kind == Kind::Sqlite) return sqlitePath;
    QString where = host.isEmpty() ? QStringLiteral("localhost") : host;
    if (port > 0) where += u':' + QString::number(port);
    return QStringLiteral("postgresql://%1%2/%3")
        .arg(user.isEmpty() ? QString() : user + u'@', where, database);
}

QString ConnectOptions(const HistoryTarget& target) {
    QStringList options = target.options.split(u';', Qt::SkipEmptyParts);
    for (const QString& option : DefaultOptions()) {
        // The keyword keeps its equals sign: a bare "keepalives" would also match
        // "keepalives_idle=30", and its own default would be left out.
        const QString keyword = option.left(option.indexOf(u'=') + 1);
        const bool set = std::any_of(options.cbegin(), options.cend(),
                                     [&](const QString& own) { return own.startsWith(keyword); });
        if (!set) options << option;
    }
    return options.join(u';');
}

QString ReadHistoryLocation(const QString& programDir) {
    QFile file(ProgramFilePath(programDir, kLocationFileName));
    // A file that cannot be opened reads like an empty one, and ParseHistoryTarget takes the empty
    // text as the default file.
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readLine()).trimmed();
}

QString WriteHistoryLocation(const QString& programDir, const QString& location) {
    return WriteProgramFile(ProgramFilePath(programDir, kLocationFileName),
                            location.isEmpty() ? QByteArray() : location.toUtf8() + "\r\n");
}

bool IsServerLocation(const QString& text) {
    return text.startsWith(u"postgresql://", Qt::CaseInsensitive) ||
           text.startsWith(u"postgres://", Qt::CaseInsensitive);
}

QString DefaultHistoryPath() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/historie.sqlite");
}

HistoryTargetParse ParseHistoryTarget(const QString& text) {
    if (IsServerLocation(text)) return ParsePostgres(text);
    HistoryTarget target;
    // Any text without a server prefix is taken as a path unchecked, so this branch gives no
    // error.
    target.sqlitePath = text.isEmpty() ? DefaultHistoryPath() : text;
    return {target, {}};
}

}  // namespace vkm
