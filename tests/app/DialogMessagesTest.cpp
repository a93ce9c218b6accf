// The real boxes: where they stand, what they ask and what they answer; and the table
// engine's reports reaching them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

#include "app/DialogMessages.h"
#include "app/TableReports.h"
#include "dbf/TqdDBF.h"
#include "support/RecordingMessages.h"

namespace vkm {
namespace {

// Hands the next modal dialog to `act` once it is on screen; `act` must end it.
template <class Dialog>
void WhenShown(std::function<void(Dialog&)> act) {
    QTimer::singleShot(0, [act] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        act(*dialog);
    });
}

class DialogMessagesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        mainWindow_.setGeometry(300, 200, 299, 351);
        mainWindow_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&mainWindow_));
        messages_.SetMainWindow(&mainWindow_);
    }

    QWidget mainWindow_;
    DialogMessages messages_;
};

TEST_F(DialogMessagesTest, InfoBoxStandsRightOfAndBelowTheMainWindowCorner) {
    QPoint shownAt;
    QString text;
    QMessageBox::StandardButtons buttons;
    WhenShown<QMessageBox>([&](QMessageBox& box) {
        shownAt = box.pos();
        text = box.text();
        buttons = box.standardButtons();
        box.button(QMessageBox::Ok)->click();
    });
    messages_.Info(QStringLiteral("Není spojení s VKM"));
    EXPECT_EQ(shownAt, mainWindow_.pos() + QPoint(80, 50));
    EXPECT_EQ(text, QStringLiteral("Není spojení s VKM"));
    EXPECT_EQ(buttons, QMessageBox::Ok);
}

TEST_F(DialogMessagesTest, ConfirmIsAYesNoBoxTitledPozorWithoutIcon) {
    for (const auto answer : {QMessageBox::Yes, QMessageBox::No}) {
        QString title;
        QMessageBox::Icon icon = QMessageBox::Information;
        QMessageBox::StandardButtons buttons;
        WhenShown<QMessageBox>([&](QMessageBox& box) {
            title = box.windowTitle();
            icon = box.icon();
            buttons = box.standardButtons();
            box.button(answer)->click();
        });
        EXPECT_EQ(messages_.Confirm(QStringLiteral("Vymazat data?")), answer == QMessageBox::Yes);
        EXPECT_EQ(title, QStringLiteral("Pozor"));
        EXPECT_EQ(icon, QMessageBox::NoIcon);
        EXPECT_EQ(buttons, QMessageBox::Yes | QMessageBox::No);
    }
}

TEST_F(DialogMessagesTest, ErrorAndWarningBoxesCarryTheirIcon) {
    struct Case {
        std::function<void(const QString&)> show;
        QMessageBox::Icon icon;
    };
    const Case cases[] = {
        {[this](const QString& text) { messages_.Error(text); }, QMessageBox::Critical},
        {[this](const QString& text) { messages_.Warning(text); }, QMessageBox::Warning},
    };
    for (const Case& c : cases) {
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QString text;
        WhenShown<QMessageBox>([&](QMessageBox& box) {
            icon = box.icon();
            text = box.text();
            box.button(QMessageBox::Ok)->click();
        });
        c.show(QStringLiteral("Cannot open table"));
        EXPECT_EQ(icon, c.icon);
        EXPECT_EQ(text, QStringLiteral("Cannot open table"));
    }
}

TEST_F(DialogMessagesTest, SaveDialogConfirmsOverwritingAndAddsTheDefaultSuffix) {
    QTemporaryDir dir;
    const SaveFileRequest request{dir.filePath("Brno"), "odb", "VkmData (*.odb)"};
    bool confirmsOverwrite = false;
    QString suffix;
    QStringList filters;
    WhenShown<QFileDialog>([&](QFileDialog& dialog) {
        EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
        confirmsOverwrite = !dialog.testOption(QFileDialog::DontConfirmOverwrite);
        suffix = dialog.defaultSuffix();
        filters = dialog.nameFilters();
        static_cast<QDialog&>(dialog).accept();  // as the "Save" button does
    });
    EXPECT_EQ(messages_.AskSaveFile(request), dir.filePath("Brno.odb"));
    EXPECT_TRUE(confirmsOverwrite);
    EXPECT_EQ(suffix, QStringLiteral("odb"));
    EXPECT_EQ(filters, QStringList{"VkmData (*.odb)"});

    WhenShown<QFileDialog>([](QFileDialog& dialog) { dialog.reject(); });
    EXPECT_EQ(messages_.AskSaveFile(request), QString());
}

TEST(TableReports, EngineReportsWithoutHandlersBecomeBoxes) {
    test::RecordingMessages messages;
    ShowTableReportsIn(messages);
    dbf::TqdDBF table;
    table.ReportError("Cannot open VKM.DBF");
    table.ReportWarning("Index out of date");
    dbf::SetDefaultReporters(nullptr, nullptr);
    EXPECT_EQ(messages.errors, QStringList{"Cannot open VKM.DBF"});
    EXPECT_EQ(messages.warnings, QStringList{"Index out of date"});
}

}  // namespace
}  // namespace vkm
