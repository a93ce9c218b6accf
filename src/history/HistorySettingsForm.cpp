#include "history/HistorySettingsForm.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDir>

namespace vkm {
namespace {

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

QString HistorySettingsForm::Location() const {
    return LocalButton->isChecked() ? localLocation_ : ServerEdit->text().trimmed();
}

QString HistorySettingsForm::Problem() const {
    const QString location = Location();
    if (LocalButton->isChecked()) return {};
    if (!IsServerLocation(location)) {
        return QStringLiteral(
            "Adresa serveru začíná postgresql://, například "
            "postgresql://technik@server/vkm.");
    }
    return history_.TargetOf(location).error;
}

void HistorySettingsForm::TryClick() {
    QString result = Problem();
    if (result.isEmpty()) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        result = history_.Try(Location());
        QApplication::restoreOverrideCursor();
    }
    ShowResult(result);
}

void HistorySettingsForm::SaveClick() {
    const QString problem = Problem();
    ShowResult(problem);
    if (problem.isEmpty()) accept();
}

// A reason of several lines makes the dialog taller rather than being cut off.
void HistorySettingsForm::ShowResult(const QString& text) {
    ResultLabel->setText(text);
    adjustSize();
}

}  // namespace vkm
