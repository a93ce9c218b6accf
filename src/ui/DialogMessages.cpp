#include "ui/DialogMessages.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace vkm {
namespace {

const QString kProgramTitle = QStringLiteral("VKM");
const QString kConfirmTitle = QStringLiteral("Pozor");
// Information boxes open this far right and down from the main window's corner.
constexpr QPoint kInfoOffset(80, 50);

// The save dialog's own question, in its own words and language.
bool ConfirmReplacing(QWidget* parent, const QString& title, const QString& path) {
    const QString question =
        QCoreApplication::translate("QFileDialog", "%1 already exists.\nDo you want to replace it?")
            .arg(QFileInfo(path).fileName());
    return QMessageBox::warning(parent, title, question, QMessageBox::Yes | QMessageBox::No,
                                QMessageBox::No) == QMessageBox::Yes;
}

// The suffix of the type the user picked in the dialog.
QString SuffixOf(const SaveFileRequest& request, const QString& filter) {
    for (const SaveFileType& type : request.moreTypes) {
        if (type.filter == filter) return type.suffix;
    }
    return request.defaultSuffix;
}

}  // namespace

QWidget* DialogMessages::Owner() const {
    return mainWindow_ && mainWindow_->isVisible() ? mainWindow_.data() : nullptr;
}

void DialogMessages::Info(const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, kProgramTitle, text, QMessageBox::Ok, Owner());
    // A box moved before it is shown keeps its place instead of centring on its parent.
    if (mainWindow_) box.move(mainWindow_->pos() + kInfoOffset);
    box.exec();
}

bool DialogMessages::Confirm(const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, kConfirmTitle, text, QMessageBox::Yes | QMessageBox::No,
                    Owner());
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

QString DialogMessages::AskSaveFile(const SaveFileRequest& request) {
    QString offered = request.suggestedName;
    for (;;) {
        QFileDialog dialog(Owner());
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // The dialog adds its suffix only to a name without a dot, and would ask about
        // overwriting that name: the question comes below, about the name that is written.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        QStringList filters{request.filter};
        for (const SaveFileType& type : request.moreTypes) filters << type.filter;
        dialog.setNameFilters(filters);
        dialog.setDefaultSuffix(request.defaultSuffix);
        QObject::connect(
            &dialog, &QFileDialog::filterSelected, &dialog,
            [&](const QString& filter) { dialog.setDefaultSuffix(SuffixOf(request, filter)); });
        if (!offered.isEmpty()) dialog.selectFile(offered);
        if (dialog.exec() != QDialog::Accepted) return {};
        const QString path = SaveFileRequest::WithSuffix(
            dialog.selectedFiles().value(0), SuffixOf(request, dialog.selectedNameFilter()));
        if (!QFileInfo::exists(path) || ConfirmReplacing(Owner(), dialog.windowTitle(), path))
            return path;
        offered = path;  // "No": the dialog again, with the name the user gave
    }
}

QString DialogMessages::AskOpenFile(const QString& filter, const QString& folder) {
    QFileDialog dialog(Owner(), {}, folder);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(filter);
    if (dialog.exec() != QDialog::Accepted) return {};
    return dialog.selectedFiles().value(0);
}

void DialogMessages::Error(const QString& text) {
    QMessageBox::critical(Owner(), kProgramTitle, text);
}

void DialogMessages::Warning(const QString& text) {
    QMessageBox::warning(Owner(), kProgramTitle, text);
}

}  // namespace vkm
