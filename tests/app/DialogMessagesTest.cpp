// The real boxes: where they stand, what they ask and what they answer; and the table
// engine's reports reaching them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <functional>
#include <memory>

#include "core/QtTranslation.h"
#include "core/TableReports.h"
#include "dbf/TqdDBF.h"
#include "support/RecordingMessages.h"
#include "support/WhenShown.h"
#include "ui/DialogMessages.h"

namespace vkm {
namespace {

using test::WhenShown;

// Gives each test a shown main window and a DialogMessages bound to it. The boxes block in exec(),
// so a test hands WhenShown the action that reads and closes a box before it makes the call that
// opens it.
class DialogMessagesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // setGeometry() places the area inside the frame while pos() is the frame's corner, so the
        // position test compares with pos(), not with 300, 200.
        mainWindow_.setGeometry(300, 200, 299, 351);
        mainWindow_.show();
        // The boxes get this window as their parent only while it is visible.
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
    // The offset is written out again because kInfoOffset is local to its own source file; change
    // both together.
    EXPECT_EQ(shownAt, mainWindow_.pos() + QPoint(80, 50));
    EXPECT_EQ(text, QStringLiteral("Není spojení s VKM"));
    EXPECT_EQ(buttons, QMessageBox::Ok);
}

TEST_F(DialogMessagesTest, ConfirmIsAYesNoBoxTitledPozorWithoutIcon) {
    // Both answers are clicked, so a Confirm() that returned a constant would fail one round.
    for (const auto answer : {QMessageBox::Yes, QMessageBox::No}) {
        QString title;
        // Starts at a value other than the expected one, so the check passes only if the box was
        // really read.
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

// The name typed into the dialog's name field, then its "Save" button.
void SaveAs(QFileDialog& dialog, const QString& name) {
    // Finds the field by its object name inside Qt's own dialog widget; a native system dialog has
    // no such child.
    auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(field, nullptr);
    field->setText(name);
    dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Save)->click();
}

TEST_F(DialogMessagesTest, SaveDialogAddsTheSuffixToEveryNameThatLacksIt) {
    QTemporaryDir dir;
    const SaveFileRequest request{dir.filePath("Brno.odb"), "odb", "VkmData (*.odb)"};
    const struct {
        const char* typed;
        const char* chosen;
    } cases[] = {
        {"Brno", "Brno.odb"},
        {"Č.Buděj", "Č.Buděj.odb"},  // a dot inside is no extension
        {"old.ODB", "old.ODB"},
    };
    // The chosen files are never created, so no question about replacing one interrupts the
    // rounds.
    for (const auto& c : cases) {
        QString offered;
        QStringList filters;
        WhenShown<QFileDialog>([&](QFileDialog& dialog) {
            EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
            offered = dialog.selectedFiles().value(0);
            filters = dialog.nameFilters();
            SaveAs(dialog, QString::fromUtf8(c.typed));
        });
        EXPECT_EQ(messages_.AskSaveFile(request), dir.filePath(QString::fromUtf8(c.chosen)))
            << c.typed;
        // Each round is offered the request's name again; the name typed in the round before is
        // not remembered.
        EXPECT_EQ(offered, dir.filePath("Brno.odb"));
        EXPECT_EQ(filters, QStringList{"VkmData (*.odb)"});
    }

    // Cancelling gives an empty name, which a caller can tell from any chosen path.
    WhenShown<QFileDialog>([](QFileDialog& dialog) { dialog.reject(); });
    EXPECT_EQ(messages_.AskSaveFile(request), QString());
}

// A further type picked in the dialog: the name ends in that type's suffix.
TEST_F(DialogMessagesTest, SaveDialogAddsTheSuffixOfTheTypePicked) {
    QTemporaryDir dir;
    SaveFileRequest request{dir.filePath("Brno.dbf"), "dbf", "Dbase (*.dbf)"};
    // The further types follow the default one in the dialog's list, so type 0 below is dBASE and
    // type 1 is CSV.
    request.moreTypes = {{QStringLiteral("CSV pro tabulkový procesor (*.csv)"), "csv"}};
    const struct {
        int type;
        const char* typed;
        const char* chosen;
    } cases[] = {
        {0, "Brno", "Brno.dbf"},           {1, "Brno", "Brno.csv"},   {1, "Č.Buděj", "Č.Buděj.csv"},
        {1, "table.dbf", "table.dbf.csv"}, {1, "old.CSV", "old.CSV"},
    };
    // With CSV picked, "table.dbf" becomes "table.dbf.csv": another type's suffix counts as part
    // of the name and is not replaced.
    for (const auto& c : cases) {
        QStringList filters;
        WhenShown<QFileDialog>([&](QFileDialog& dialog) {
            filters = dialog.nameFilters();
            auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            ASSERT_NE(types, nullptr);
            // The user steps to the type with the arrow key.
            for (int step = 0; step < c.type; ++step) QTest::keyClick(types, Qt::Key_Down);
            SaveAs(dialog, QString::fromUtf8(c.typed));
        });
        EXPECT_EQ(messages_.AskSaveFile(request), dir.filePath(QString::fromUtf8(c.chosen)))
            << c.typed;
        EXPECT_EQ(filters, QStringList({"Dbase (*.dbf)", "CSV pro tabulkový procesor (*.csv)"}));
    }
}

// The question is about the file that would be replaced: the name with its suffix.
TEST_F(DialogMessagesTest, SaveDialogAsksBeforeReplacingTheFileItWouldWrite) {
    QTemporaryDir dir;
    const QString existing = dir.filePath(QStringLiteral("Č.Buděj.dbf"));
    QFile file(existing);
    // Opening for writing creates the empty file; its existence alone is enough to bring up the
    // question.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const SaveFileRequest request{existing, "dbf", "Dbase (*.dbf)"};
    for (const auto answer : {QMessageBox::No, QMessageBox::Yes}) {
        QString question;
        QString offeredAgain;
        WhenShown<QFileDialog>([&](QFileDialog& dialog) {
            // The bare name typed here matches no file; only the name completed with its suffix
            // does, so the question has to come from the check on the completed path.
            SaveAs(dialog, QStringLiteral("Č.Buděj"));
            // Set up after "Save" is clicked: the box opens only once the file dialog has
            // returned, so this is still in time.
            WhenShown<QMessageBox>([&](QMessageBox& box) {
                question = box.text();
                if (answer == QMessageBox::No) {
                    // Must be set up before "No" is clicked, as that click brings the file dialog
                    // back and nothing else would close it.
                    WhenShown<QFileDialog>([&](QFileDialog& again) {
                        offeredAgain = again.selectedFiles().value(0);
                        again.reject();
                    });
                }
                box.button(answer)->click();
            });
        });
        const QString chosen = messages_.AskSaveFile(request);
        EXPECT_TRUE(question.startsWith(QStringLiteral("Č.Buděj.dbf"))) << question.toStdString();
        if (answer == QMessageBox::No) {
            EXPECT_EQ(chosen, QString());  // the dialog came back and was cancelled
            // The second dialog starts from the full name with its suffix, not from the bare name
            // typed.
            EXPECT_EQ(offeredAgain, existing);
        } else {
            EXPECT_EQ(chosen, existing);
        }
    }
}

// Qt's own texts in a Czech program: the save dialog's buttons read Czech.
TEST_F(DialogMessagesTest, SaveDialogSpeaksCzech) {
    // Held here so that the translation ends with the test: destroying a QTranslator removes it
    // from the application.
    const std::unique_ptr<QTranslator> translation(InstallQtTranslation());
    ASSERT_NE(translation, nullptr) << "Qt's Czech translation (qt6-translations-l10n)";
    QStringList captions;
    WhenShown<QFileDialog>([&](QFileDialog& dialog) {
        auto* buttons = dialog.findChild<QDialogButtonBox*>();
        // The '&' in a caption marks its shortcut letter and is stripped so that plain words are
        // compared.
        for (const auto role : {QDialogButtonBox::Save, QDialogButtonBox::Cancel})
            captions << buttons->button(role)->text().remove(u'&');
        dialog.reject();
    });
    // With no suggested name nothing is preselected, and the returned path does not matter because
    // the dialog is rejected.
    messages_.AskSaveFile({QString(), "dbf", "Dbase (*.dbf)"});
    EXPECT_EQ(captions, QStringList({QStringLiteral("Uložit"), QStringLiteral("Zrušit")}));

    QStringList answers;
    WhenShown<QMessageBox>([&](QMessageBox& box) {
        for (const auto button : {QMessageBox::Yes, QMessageBox::No})
            answers << box.button(button)->text().remove(u'&');
        box.button(QMessageBox::No)->click();
    });
    messages_.Confirm(QStringLiteral("Skutečně chcete vymazat záznam ?"));
    EXPECT_EQ(answers, QStringList({QStringLiteral("Ano"), QStringLiteral("Ne")}));
}

// A table given no handlers of its own falls back to the default reporters, which
// ShowTableReportsIn() directs to `messages`; a recorder takes the place of real boxes here.
TEST(TableReports, EngineReportsWithoutHandlersBecomeBoxes) {
    test::RecordingMessages messages;
    ShowTableReportsIn(messages);
    dbf::TqdDBF table;
    table.ReportError("Cannot open VKM.DBF");
    table.ReportWarning("Index out of date");
    // Clears the defaults before `messages` goes out of scope, so that a later report cannot reach
    // a destroyed object.
    dbf::SetDefaultReporters(nullptr, nullptr);
    EXPECT_EQ(messages.errors, QStringList{"Cannot open VKM.DBF"});
    EXPECT_EQ(messages.warnings, QStringList{"Index out of date"});
}

}  // namespace
}  // namespace vkm
