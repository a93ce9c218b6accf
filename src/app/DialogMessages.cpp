#include "app/DialogMessages.h"

#include <QFileDialog>
#include <QMessageBox>

namespace vkm {
namespace {

const QString kProgramTitle = QStringLiteral("VKM");
const QString kConfirmTitle = QStringLiteral("Pozor");
// Information boxes open this far right and down from the main window's corner.
constexpr QPoint kInfoOffset(80, 50);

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
    QFileDialog dialog(Owner());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(request.filter);
    dialog.setDefaultSuffix(request.defaultSuffix);
    if (!request.suggestedName.isEmpty()) dialog.selectFile(request.suggestedName);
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
