/*
 * Lets the user choose between a local history file and a PostgreSQL server, and try the choice
 * before saving it. Both the try and the save start from Chosen, which turns the selected button
 * and the typed address into a target or into a reason shown in ResultLabel. A try runs TryHistory
 * on its own thread and brings the answer back through a shared string; a save only checks that
 * the location can be read and accepts the dialog. The owner then takes the choice from Location,
 * so nothing is stored here.
 */
#include "history/HistorySettingsForm.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QDir>
#include <QThread>
#include <memory>

#include "history/HistoryOpening.h"

namespace vkm {
namespace {

// A location that could not be read yields its error instead, so the labels built from this can
// show a reason where a path is expected.
QString Described(const HistoryTargetParse& parse) {
    if (!parse.target) return parse.error;
    const HistoryTarget& target = *parse.target;
    return target.kind == HistoryTarget::Kind::Sqlite ? QDir::toNativeSeparators(target.sqlitePath)
                                                      : target.Describe();
}

QLabel* WrappedLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

}  // namespace

// With a server in use the setting names no local file, so the local choice falls back to an empty
// location, which TargetOf resolves.
HistorySettingsForm::HistorySettingsForm(const HistoryKeeper& history, QWidget* parent)
    : QDialog(parent),
      history_(history),
      localLocation_(IsServerLocation(history.Location) ? QString() : history.Location) {
    setObjectName(QStringLiteral("HistorySettingsForm"));
    setWindowTitle(QStringLiteral("Umístění historie"));
    setMinimumWidth(520);

    CurrentLabel = WrappedLabel(
        QStringLiteral("Historie je nyní: ") + Described(history.TargetOf(history.Location)), this);
    LocalButton = new QRadioButton(
        QStringLiteral("Místní soubor: ") + Described(history.TargetOf(localLocation_)), this);
    ServerButton = new QRadioButton(QStringLiteral("Server PostgreSQL:"), this);
    ServerEdit = new QLineEdit(this);
    ServerEdit->setPlaceholderText(QStringLiteral("postgresql://uživatel@server/databáze"));
    auto* passwordHint = WrappedLabel(
        QStringLiteral("Heslo do adresy nepatří, program je neukládá: zadejte je v souboru "
                       "~/.pgpass (ve Windows %APPDATA%\\postgresql\\pgpass.conf), v proměnné "
                       "PGPASSWORD nebo v souboru služby (?service=…)."),
        this);
    ResultLabel = WrappedLabel(QString(), this);
    TryButton = new QPushButton(QStringLiteral("Vyzkoušet"), this);
    SaveButton = new QPushButton(QStringLiteral("Ulož"), this);
    CancelButton = new QPushButton(QStringLiteral("Zpět"), this);
    SaveButton->setDefault(true);

    // The buttons are set before the toggled signal is connected below, so the address field's
    // enabled state has to be set by hand here.
    const bool server = IsServerLocation(history.Location);
    (server ? ServerButton : LocalButton)->setChecked(true);
    if (server) ServerEdit->setText(history.Location);
    ServerEdit->setEnabled(server);

    auto* serverRow = new QHBoxLayout;
    serverRow->addWidget(ServerButton);
    serverRow->addWidget(ServerEdit, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(TryButton);
    buttons->addStretch(1);
    buttons->addWidget(SaveButton);
    buttons->addWidget(CancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(CurrentLabel);
    layout->addSpacing(8);
    layout->addWidget(LocalButton);
    layout->addLayout(serverRow);
    layout->addWidget(passwordHint);
    layout->addWidget(ResultLabel);
    layout->addLayout(buttons);

    connect(ServerButton, &QRadioButton::toggled, ServerEdit, &QLineEdit::setEnabled);
    connect(TryButton, &QPushButton::clicked, this, &HistorySettingsForm::TryClick);
    connect(SaveButton, &QPushButton::clicked, this, &HistorySettingsForm::SaveClick);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

// The address is trimmed, so that spaces pasted around it neither fail the check for a server
// address nor reach the stored setting.
QString HistorySettingsForm::Location() const {
    return LocalButton->isChecked() ? localLocation_ : ServerEdit->text().trimmed();
}

HistoryTargetParse HistorySettingsForm::Chosen() const {
    const QString location = Location();
    if (ServerButton->isChecked() && !IsServerLocation(location)) {
        return {std::nullopt, QStringLiteral("Adresa serveru začíná postgresql://, například "
                                             "postgresql://technik@server/vkm.")};
    }
    return history_.TargetOf(location);
}

void HistorySettingsForm::TryClick() {
    const HistoryTargetParse chosen = Chosen();
    if (!chosen.target) {
        ShowResult(chosen.error);
        return;
    }
    ShowResult(QStringLiteral("Zkouším otevřít historii…"));
    // Disabled until the attempt ends, so one dialog runs one attempt at a time.
    TryButton->setEnabled(false);
    // The attempt owns what it uses: the dialog may be closed before a silent server gives up.
    auto result = std::make_shared<QString>();
    // The target is copied into the thread and the thread touches no widget. It writes the result
    // before finished is emitted and the dialog reads it after that, so the string needs no lock.
    QThread* attempt =
        QThread::create([target = *chosen.target, result] { *result = TryHistory(target); });
    // With the dialog as context the answer is handled in the dialog's thread, and is dropped if
    // the dialog is gone by then.
    connect(attempt, &QThread::finished, this, [this, result] {
        ShowResult(*result);
        TryButton->setEnabled(true);
    });
    // The thread object has no parent, so it deletes itself once finished, whether or not the
    // dialog still exists.
    connect(attempt, &QThread::finished, attempt, &QObject::deleteLater);
    // Quitting meanwhile waits for it rather than pulling the database away under it.
    connect(qApp, &QCoreApplication::aboutToQuit, attempt, [attempt] { attempt->wait(); });
    attempt->start();
}

void HistorySettingsForm::SaveClick() {
    const HistoryTargetParse chosen = Chosen();
    // Shown on success too, so that the result of an earlier try does not stay beside the accepted
    // choice.
    ShowResult(chosen.error);
    if (chosen.target) accept();
}

// A reason of several lines makes the dialog taller rather than being cut off.
void HistorySettingsForm::ShowResult(const QString& text) {
    ResultLabel->setText(text);
    adjustSize();
}

}  // namespace vkm
