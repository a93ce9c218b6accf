// The register window "Databáze GSM" against a real VKM.DBF in a private program folder:
// what a save writes byte for byte, what a load shows, the row commands, the reloads,
// and a failed save that must leave the old register in place.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cerrno>
#include <cstring>

#include "app/MainForm.h"
#include "app/Program.h"
#include "data/RegisterForm.h"
#include "support/FileReaders.h"
#include "support/FileSizeLimit.h"
#include "support/QStringPrinting.h"
#include "support/RecordingMessages.h"
#include "support/WriteProtection.h"

namespace vkm {
namespace {

// A dBase header is 32 bytes, then 32 for each of the seven fields, then one terminator byte: 257
// in all.
constexpr int kHeaderLength = 32 * 7 + 33;
// One deletion flag, 8 for OBJEKT, 22 for POPIS and five numbers of 10: 1 + 8 + 22 + 50 = 81.
constexpr int kRecordLength = 81;

// Counts records from 0. Past the end of the table, mid() gives a short or empty array instead of
// failing, so tests check the size or compare contents.
QByteArray Record(const QByteArray& table, int record) {
    return table.mid(kHeaderLength + record * kRecordLength, kRecordLength);
}

class RegisterFormTest : public ::testing::Test {
  protected:
    // The body runs after the members are built, so the form already exists when the folder is
    // set. The slash is added because QTemporaryDir::path() ends without one.
    RegisterFormTest() { program.settings.ProgramDir = folder.path() + QLatin1Char('/'); }

    QString RegisterPath() const { return folder.filePath(QStringLiteral("VKM.DBF")); }
    QTableWidget& Grid() { return *form.StringGrid1; }

    // As the main window's menu does it: enabled, shown, active, and loaded.
    void Open() {
        mainWindow.show();
        form.setEnabled(true);
        form.show();
        Activate(form);
    }

    // Gives `window` the focus as a click on it would, and lets a reload it queued run.
    void Activate(QWidget& window) {
        // The window system may grant focus late, so the wait runs the event loop until the window
        // has it. The queued reload is then delivered before the caller looks at the grid. A
        // failed ASSERT leaves just this helper, not the calling test.
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return window.isVisible() && QGuiApplication::focusWindow() == window.windowHandle();
        }));
        QCoreApplication::sendPostedEvents();
    }

    // Replaces the whole grid: setRowCount drops surplus rows, and setItem takes ownership of the
    // new item and deletes the one it replaces. Nothing reaches the file until the save button is
    // clicked.
    void FillGrid(const std::vector<SiteRow>& rows) {
        Grid().setRowCount(static_cast<int>(rows.size()));
        for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
            for (int column = 0; column < kSiteColumns; ++column) {
                Grid().setItem(row, column, new QTableWidgetItem(rows[row][column]));
            }
        }
    }

    // A cell without an item reads as empty text, so callers cannot tell it from a cell holding an
    // empty string.
    QString Cell(int row, int column) {
        const QTableWidgetItem* item = Grid().item(row, column);
        return item ? item->text() : QString();
    }

    QStringList ObjektColumn() {
        QStringList column;
        for (int row = 0; row < Grid().rowCount(); ++row) column << Cell(row, 0);
        return column;
    }

    // Saves `rows` through the window and starts over with a fresh message record.
    void SaveRegister(const std::vector<SiteRow>& rows) {
        // The form starts disabled, and click() on a disabled button does nothing. The form need
        // not be visible, so tests can save without opening it.
        form.setEnabled(true);
        FillGrid(rows);
        form.UlDBFBtn->click();
        // The lists are checked, not cleared: a message left by an earlier step fails here, so a
        // test that expects one must clear it before calling this again. After a good save the
        // grid holds what was read back, for example "3.0000" for a typed "3".
        ASSERT_TRUE(messages.errors.isEmpty()) << messages.errors.join('\n').toStdString();
        ASSERT_TRUE(messages.infos.isEmpty()) << messages.infos.join('\n').toStdString();
    }

    void PutCursor(int row) { Grid().setCurrentCell(row, 0); }

    // Declaration order matters. Program is built from messages, and the form from program and
    // mainWindow. Destruction runs backwards, so the form leaves its parent before mainWindow
    // goes; the other way round, mainWindow would delete a child that is not on the heap.
    QTemporaryDir folder;
    test::RecordingMessages messages;
    Program program{messages};
    QWidget mainWindow;
    TForm2 form{program.settings, program.messages, program.now, &mainWindow};
};

TEST_F(RegisterFormTest, StartsHiddenAndDisabledWithTheDesignedLayout) {
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(form.isEnabled());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Databáze GSM"));
    EXPECT_EQ(form.size(), QSize(573, 352));
    EXPECT_EQ(Grid().objectName(), QStringLiteral("StringGrid1"));
    EXPECT_EQ(Grid().geometry(), QRect(20, 16, 533, 281));
    EXPECT_EQ(Grid().rowCount(), 4);  // below the header row
    const int widths[] = {56, 128, 65, 65, 63, 63, 60};
    const char* captions[] = {"Objekt", "Popis", "mnm", "hl_zap", "p_koef", "tepl", "t_koef"};
    // Stops the test on a wrong count, because horizontalHeaderItem() returns null for a missing
    // column and the loop dereferences it.
    ASSERT_EQ(Grid().columnCount(), 7);
    for (int column = 0; column < 7; ++column) {
        EXPECT_EQ(Grid().columnWidth(column), widths[column]);
        EXPECT_EQ(Grid().horizontalHeaderItem(column)->text(), QLatin1String(captions[column]));
    }
    const struct {
        QPushButton* button;
        const char* name;
        QString caption;
        QRect place;
    } buttons[] = {
        {form.UlDBFBtn, "UlDBFBtn", QStringLiteral("Ulož"), QRect(24, 312, 75, 25)},
        {form.CancDBFBtn, "CancDBFBtn", QStringLiteral("Zpět"), QRect(120, 312, 75, 25)},
        {form.InsB, "InsB", QStringLiteral("Ins"), QRect(336, 312, 33, 25)},
        {form.DelB, "DelB", QStringLiteral("Del"), QRect(392, 312, 33, 25)},
        {form.Button1, "Button1", QStringLiteral("<"), QRect(464, 312, 33, 25)},
        {form.Button2, "Button2", QStringLiteral(">"), QRect(520, 312, 33, 25)},
    };
    for (const auto& expected : buttons) {
        EXPECT_EQ(expected.button->objectName(), QLatin1String(expected.name));
        EXPECT_EQ(expected.button->text(), expected.caption);
        EXPECT_EQ(expected.button->geometry(), expected.place);
    }
}

// A name made of spaces counts as no name. Two of the four rows are stored, so the file has 257 +
// 2 * 81 + 1 = 420 bytes, the last being the end-of-file byte. The space that opens a record is
// its flag for "not deleted".
TEST_F(RegisterFormTest, SavingWritesOnlyRowsWithAnObjektInGridOrder) {
    SaveRegister({
        {"A1", "first", "1", "2", "3", "4", "5"},
        {"", "no name: skipped", "9", "9", "9", "9", "9"},
        {"C3", "third", "", "", "", "", ""},
        {"   ", "blank name: skipped", "", "", "", "", ""},
    });
    const QByteArray table = test::FileBytes(RegisterPath());
    ASSERT_EQ(table.size(), kHeaderLength + 2 * kRecordLength + 1);
    // The count is a 32-bit number at offset 4, lowest byte first.
    EXPECT_EQ(table.mid(4, 4), QByteArray("\x02\x00\x00\x00", 4));  // record count
    EXPECT_TRUE(Record(table, 0).startsWith(" A1      first "));
    EXPECT_TRUE(Record(table, 1).startsWith(" C3      third "));
    EXPECT_EQ(ObjektColumn(), QStringList({"A1", "C3"}));  // the grid shows what was stored
}

// Texts are cut by characters, and in Windows-1250 a character is one byte. Numbers take four
// decimals in a width of 10, so 123456.5 becomes "123456.5000", 11 characters, and loses its last
// zero. In the expected bytes a literal is split after some \x escapes, since a following letter
// such as "e" would be taken as another hex digit.
TEST_F(RegisterFormTest, RecordHoldsCutTextsAndFormattedNumbersInWindows1250) {
    SaveRegister(
        {{QStringLiteral("Žďár n. Sázavou"), QStringLiteral("Přehrada Vír – hráz, levý břeh"),
          "245,5", "", "1,25", "123456.5", "abc"}});
    // clang-format off
    const QByteArray expected =
        QByteArray(" ") +
        "\x8E\xEF\xE1r n. " +                                      // OBJEKT: 15 characters cut to 8
        "P\xF8" "ehrada V\xED" "r \x96 hr\xE1" "z, l" +             // POPIS: 30 characters cut to 22
        "  245.5000" +                                             // MNM: decimal comma
        "    0.0000" +                                             // HLZAP: empty
        "    1.2500" +                                             // 1M
        "123456.500" +                                             // T0: 11 characters cut to 10
        "    0.0000";                                              // T10: not a number
    // clang-format on
    EXPECT_EQ(Record(test::FileBytes(RegisterPath()), 0), expected);
    // The grid was reloaded from the file, so it shows the cut texts and formatted numbers. OBJEKT
    // was cut to "Žďár n. " with a space at the end, and reading drops that space as if it were
    // padding.
    const QStringList shown = {QStringLiteral("Žďár n."),
                               QStringLiteral("Přehrada Vír – hráz, l"),
                               "245.5000",
                               "0.0000",
                               "1.2500",
                               "123456.500",
                               "0.0000"};
    for (int column = 0; column < kSiteColumns; ++column) EXPECT_EQ(Cell(0, column), shown[column]);
}

TEST_F(RegisterFormTest, AnotherReaderSeesTheSavedSites) {
    SaveRegister({{QStringLiteral("Žďár n."), QStringLiteral("Sázava – jez"), "512,3", "1.5", "100",
                   "-2,25", "40"},
                  {"BRNO", QStringLiteral("Svratka, Pisárky"), "", "", "", "", ""}});
    // The answer has two parts: the fields as name, type, length and decimals, then the records.
    // Lengths 8 + 22 + 5 * 10 plus the flag byte give the 81 of kRecordLength.
    const QJsonArray answer = test::ReadWithDbfread(RegisterPath());
    EXPECT_EQ(answer[0].toArray(),
              QJsonDocument::fromJson(R"([["OBJEKT","C",8,0],["POPIS","C",22,0],["MNM","F",10,4],
                  ["HLZAP","F",10,4],["1M","F",10,4],["T0","F",10,4],["T10","F",10,4]])")
                  .array());
    const QJsonArray records = answer[1].toArray();
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[0].toArray(),
              QJsonArray({QStringLiteral("Žďár n."), QStringLiteral("Sázava – jez"), 512.3, 1.5,
                          100.0, -2.25, 40.0}));
    // Numbers left empty come back as 0.0 and not as null, because the save writes "0.0000" for
    // them.
    EXPECT_EQ(records[1].toArray(),
              QJsonArray({"BRNO", QStringLiteral("Svratka, Pisárky"), 0.0, 0.0, 0.0, 0.0, 0.0}));
}

TEST_F(RegisterFormTest, TextStillBeingTypedIsSaved) {
    SaveRegister({{"A", "", "", "", "", "", ""}});
    // An editor receives keys through the focus widget, which exists only while a window of the
    // program is active, so the form has to be really open here.
    Open();
    Grid().setCurrentCell(0, 1);
    Grid().editItem(Grid().item(0, 1));
    QTest::keyClicks(QApplication::focusWidget(), "typed");
    // Sends a real press and release, as a user would, while the cell editor is still open.
    // click() would run the button's action without the mouse events.
    QTest::mouseClick(form.UlDBFBtn, Qt::LeftButton);
    EXPECT_TRUE(Record(test::FileBytes(RegisterPath()), 0).startsWith(" A       typed "));
}

TEST_F(RegisterFormTest, MissingRegisterIsReportedAndTheFirstSaveCreatesIt) {
    Open();
    EXPECT_EQ(messages.infos, QStringList{"Nanalezen soubor VKM.DBF"});
    EXPECT_GE(Grid().rowCount(), 1);
    EXPECT_TRUE(Grid().isVisible());
    // The report from opening must go first, because SaveRegister accepts no messages.
    messages.infos.clear();
    SaveRegister({{"NEW", "", "", "", "", "", ""}});
    EXPECT_TRUE(QFile::exists(RegisterPath()));
    EXPECT_EQ(ObjektColumn(), QStringList{"NEW"});
}

// The one row has no Objekt, so the table is a header and the end byte, 258 bytes. Loading zero
// records still leaves a blank row, which gives the user somewhere to type.
TEST_F(RegisterFormTest, AnEmptyRegisterStillOffersOneRow) {
    SaveRegister({{"", "", "", "", "", "", ""}});
    EXPECT_EQ(test::FileBytes(RegisterPath()).size(), kHeaderLength + 1);
    EXPECT_EQ(Grid().rowCount(), 1);
}

TEST_F(RegisterFormTest, DamagedRecordCountShowsOnlyTheRecordsInTheFile) {
    SaveRegister({{"A", "", "", "", "", "", ""}, {"B", "", "", "", "", "", ""}});
    QFile file(RegisterPath());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Overwrites just the count, so the file still has room for two records: (420 - 257) / 81 is
    // 2, with one byte over.
    file.seek(4);
    file.write(QByteArray("\x40\x42\x0F\x00", 4));  // claims 1,000,000 records
    file.close();
    // Reloads directly, without showing the window or waiting for focus.
    form.FormActivate();
    EXPECT_EQ(ObjektColumn(), QStringList({"A", "B"}));
}

// A register marked read-only (mode 444, or the read-only attribute brought from Windows)
// is read without a change and never replaced.
TEST_F(RegisterFormTest, ReadOnlyRegisterIsShownAndNotReplaced) {
    SaveRegister({{"A", "a", "1", "", "", "", ""},
                  {"B", "b", "2", "", "", "", ""},
                  {"C", "c", "3", "", "", "", ""}});
    // An old date makes any rewrite visible. With today's date, a save of the same rows could give
    // the same bytes and go unnoticed.
    QFile file(RegisterPath());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.seek(1);
    file.write(QByteArray("\x63\x01\x01", 3));  // saved on 1 January 1999
    file.close();
    const QByteArray stored = test::FileBytes(RegisterPath());
    // On POSIX systems, renaming a new file over this one needs rights to the folder, not to the
    // file, so mode 444 alone would not prevent a replacement. The protection has to be active, or
    // the refusal checked below would prove nothing.
    test::WriteProtection readOnly(RegisterPath().toStdString());
    ASSERT_TRUE(readOnly.Active());

    form.FormActivate();
    EXPECT_EQ(ObjektColumn(), QStringList({"A", "B", "C"}));
    const auto sites = LoadSites(RegisterPath());  // the main window's site list
    ASSERT_TRUE(sites);
    EXPECT_EQ(sites->size(), 3u);
    EXPECT_TRUE(messages.infos.isEmpty()) << messages.infos.join('\n').toStdString();

    // One row where the file has three: a save that went through would change the size as well as
    // the contents.
    FillGrid({{"ONE", "", "", "", "", "", ""}});
    form.UlDBFBtn->click();
    EXPECT_EQ(test::FileBytes(RegisterPath()), stored);  // not even a new date
    EXPECT_EQ(messages.errors,
              QStringList{QDir::toNativeSeparators(RegisterPath()) + QStringLiteral(": ") +
                          QString::fromLocal8Bit(std::strerror(EACCES))});
    EXPECT_EQ(messages.infos,
              QStringList{QStringLiteral(
                  "Soubor VKM.DBF nebyl uložen, jeho dosavadní obsah zůstal beze změny.")});
    EXPECT_EQ(ObjektColumn(), QStringList{"ONE"});  // the edits stay for another try
    // A refused save must also leave no temporary or set-aside file in the folder.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"VKM.DBF"});
}

TEST_F(RegisterFormTest, RecordCutShortShowsTheFieldsThatAreThere) {
    SaveRegister({{"A", "a", "1", "1", "1", "1", "1"},
                  {"B", "b", "2", "2", "2", "2", "2"},
                  {"C", "cut here", "3", "3", "3", "3", "3"}});
    // 40 bytes of the third record: its OBJEKT and POPIS, part of MNM.
    ASSERT_TRUE(QFile::resize(RegisterPath(), kHeaderLength + 2 * kRecordLength + 40));
    form.FormActivate();
    EXPECT_EQ(ObjektColumn(), QStringList({"A", "B", "C"}));
    EXPECT_EQ(Cell(2, 1), "cut here");
    // The flag, OBJEKT and POPIS take 31 of the 40 bytes, so MNM keeps 9 of its 10: "    3.000".
    // That would still pass for a number, but a field that is not complete is shown empty, as are
    // the four after it.
    for (int column = 2; column < kSiteColumns; ++column)
        EXPECT_EQ(Cell(2, column), "") << "column " << column;  // not the record before it
    const auto sites = LoadSites(RegisterPath());  // what the main window's site list shows
    ASSERT_TRUE(sites);
    EXPECT_EQ(sites->size(), 3u);
}

// Nothing the user had is lost: a register that cannot be read whole is moved aside byte for
// byte as the user had it, under a name that says so and when, before the new one takes its
// place.
TEST_F(RegisterFormTest, RegisterThatCannotBeReadWholeIsKeptAsideBeforeASave) {
    // Fixes the clock, so the name of the file set aside is known: 17 December 2026, 10:15:00
    // gives 20261217-101500.
    program.now = [] { return QDateTime(QDate(2026, 12, 17), QTime(10, 15, 0)); };
    SaveRegister({{"A", "a", "1", "", "", "", ""},
                  {"B", "b", "2", "", "", "", ""},
                  {"C", "c", "3", "", "", "", ""}});
    const QByteArray whole = test::FileBytes(RegisterPath());
    // Works on a copy and replaces as many bytes as it inserts, so the length stays that of the
    // whole table and each case damages one header field.
    const auto damaged = [&](int offset, const QByteArray& bytes) {
        return QByteArray(whole).replace(offset, bytes.size(), bytes);
    };
    // The whole table has 257 + 3 * 81 + 1 = 501 bytes. The header length is a 16-bit number at
    // offset 8 and the record length one at offset 10, lowest byte first; F0 FF makes either
    // 65520, far beyond the end.
    const struct {
        const char* damage;
        QByteArray bytes;
    } cases[] = {
        {"no table at all", "garbage, not a table"},
        {"cut inside the last record", whole.left(kHeaderLength + 2 * kRecordLength + 40)},
        {"record count past the end", damaged(4, QByteArray("\x40\x42\x0F\x00", 4))},
        {"header length past the end", damaged(8, QByteArray("\xF0\xFF", 2))},
        {"record length past the end", damaged(10, QByteArray("\xF0\xFF", 2))},
    };
    const QString aside = folder.filePath(QStringLiteral("VKM-poskozeny-20261217-101500.DBF"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.damage);
        QFile file(RegisterPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.bytes);
        file.close();
        form.FormActivate();  // the user opens the window on the damaged register first
        // Loading a damaged register may report something of its own. Clearing here leaves just
        // the save's message for the comparison below.
        messages.infos.clear();
        FillGrid({{"NEW", "", "", "", "", "", ""}});

        form.UlDBFBtn->click();

        EXPECT_EQ(test::FileBytes(aside), c.bytes);
        EXPECT_EQ(messages.infos,
                  QStringList{QStringLiteral("Soubor VKM.DBF nešlo celý přečíst, a proto byl "
                                             "uschován jako %1.")
                                  .arg(QDir::toNativeSeparators(aside))});
        EXPECT_EQ(test::FileBytes(RegisterPath()).mid(4, 4), QByteArray("\x01\x00\x00\x00", 4));
        EXPECT_EQ(ObjektColumn(), QStringList{"NEW"});
        // The clock stands still, so the next case will use the same name, which has to be free
        // again.
        ASSERT_TRUE(QFile::remove(aside));
    }
}

// A register brought from Windows, or kept in a shared folder behind a link, is the one
// the window loads and saves; no second register appears beside it.
TEST_F(RegisterFormTest, RegisterInOtherLetterCaseOrBehindALinkIsTheOneSaved) {
    QTemporaryDir shared;
    const QString linked = shared.filePath(QStringLiteral("VKM.DBF"));
    const struct {
        const char* name;
        bool link;
    } cases[] = {{"vkm.dbf", false}, {"VKM.DBF", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The folder holds no register at this point, so the save creates VKM.DBF under its
        // standard name; the case then renames it or moves it behind a link.
        SaveRegister({{"OLD", "", "", "", "", "", ""}});
        const QString name = QString::fromLatin1(c.name);
        if (c.link) {
            ASSERT_TRUE(QFile::rename(RegisterPath(), linked));
            ASSERT_TRUE(QFile::link(linked, folder.filePath(name)));
        } else {
            ASSERT_TRUE(QFile::rename(RegisterPath(), folder.filePath(name)));
        }
        form.FormActivate();
        EXPECT_EQ(ObjektColumn(), QStringList{"OLD"});
        SaveRegister({{"NEW", "", "", "", "", "", ""}});
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{name});
        const QString stored = c.link ? linked : folder.filePath(name);
        // A save that renamed a new file over the link would turn it into an ordinary file and
        // leave the shared register with the old data.
        EXPECT_EQ(QFileInfo(folder.filePath(name)).isSymLink(), c.link);
        EXPECT_TRUE(Record(test::FileBytes(stored), 0).startsWith(" NEW "));
        // Removes the link itself, not its target. A register left here would be picked up by the
        // first save of the next case.
        QFile::remove(folder.filePath(name));
    }
}

TEST_F(RegisterFormTest, FailedSaveKeepsTheOldRegisterAndTheEdits) {
    SaveRegister({{"OLD1", "", "", "", "", "", ""}, {"OLD2", "", "", "", "", "", ""}});
    const QByteArray before = test::FileBytes(RegisterPath());
    FillGrid({{"NEW1", "", "", "", "", "", ""}, {"NEW2", "", "", "", "", "", ""}});
    {
        // Room for the new table's header and one record, not for the second.
        test::FileSizeLimit limit(kHeaderLength + kRecordLength + 10);
        // The two rows need 257 + 2 * 81 + 1 = 420 bytes, but the limit is 257 + 81 + 10 = 348, so
        // writing breaks off inside the second record. The limit lasts to the closing brace, which
        // keeps it away from the checks that follow.
        form.UlDBFBtn->click();
    }
    EXPECT_EQ(test::FileBytes(RegisterPath()), before);
    EXPECT_FALSE(messages.errors.isEmpty());  // the engine's own words
    EXPECT_EQ(messages.infos,
              QStringList{QStringLiteral(
                  "Soubor VKM.DBF nebyl uložen, jeho dosavadní obsah zůstal beze změny.")});
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files),
              QStringList{"VKM.DBF"});  // nothing left behind
    EXPECT_EQ(ObjektColumn(), QStringList({"NEW1", "NEW2"}));
}

// --- row commands ---

class RowCommandTest : public RegisterFormTest {
  protected:
    // The save also enables the form, without which the buttons' click() would do nothing, and
    // reloads the grid, so the numbers appear with four decimals. If an ASSERT fails in here,
    // googletest skips the test body.
    void SetUp() override {
        SaveRegister({{"A", "a", "1", "", "", "", ""},
                      {"B", "b", "2", "", "", "", ""},
                      {"C", "c", "3", "", "", "", ""}});
    }
};

// A move swaps the row with its neighbour and the cursor goes along with it, so repeated clicks
// carry the same site further. At either end the move does nothing.
TEST_F(RowCommandTest, MovingRowsUpAndDown) {
    PutCursor(0);
    form.Button1->click();  // "<" on the first site row
    EXPECT_EQ(ObjektColumn(), QStringList({"A", "B", "C"}));
    EXPECT_EQ(Grid().currentRow(), 0);

    PutCursor(2);
    form.Button2->click();  // ">" on the last row
    EXPECT_EQ(ObjektColumn(), QStringList({"A", "B", "C"}));
    EXPECT_EQ(Grid().currentRow(), 2);

    // The cursor is still on row 2, so C changes places with B and the cursor follows it to row 1.
    form.Button1->click();
    EXPECT_EQ(ObjektColumn(), QStringList({"A", "C", "B"}));
    EXPECT_EQ(Grid().currentRow(), 1);
    EXPECT_EQ(Cell(1, 2), "3.0000");  // the whole row moves

    PutCursor(0);
    // A goes down past C, turning A, C, B into C, A, B.
    form.Button2->click();
    EXPECT_EQ(ObjektColumn(), QStringList({"C", "A", "B"}));
    EXPECT_EQ(Grid().currentRow(), 1);
}

// The row under the cursor and those below it shift down by one; the cursor keeps its number and
// so stands on the new empty row.
TEST_F(RowCommandTest, InsertPutsAnEmptyRowAtTheCursor) {
    PutCursor(1);
    form.InsB->click();
    EXPECT_EQ(ObjektColumn(), QStringList({"A", "", "B", "C"}));
    EXPECT_EQ(Cell(1, 1), "");
    EXPECT_EQ(Grid().currentRow(), 1);
}

TEST_F(RowCommandTest, DeleteAsksFirstAndRemovesExactlyOneRow) {
    PutCursor(1);
    // The scripted answer is "no": the question is recorded, but the rows stay as they were.
    messages.confirmAnswers = {false};
    form.DelB->click();
    EXPECT_EQ(messages.confirms, QStringList{QStringLiteral("Skutečně chcete vymazat záznam ?")});
    EXPECT_EQ(ObjektColumn(), QStringList({"A", "B", "C"}));

    messages.confirmAnswers = {true};
    form.DelB->click();
    EXPECT_EQ(ObjektColumn(), QStringList({"A", "C"}));
    // The description is checked too, to show that C's whole row moved up. The cursor keeps row
    // number 1, which now holds C.
    EXPECT_EQ(Cell(1, 1), "c");
    EXPECT_EQ(Grid().currentRow(), 1);
}

// The grid never drops to zero rows here: deleting the last one empties its cells, and the cursor
// stays on a row that can be typed in.
TEST_F(RowCommandTest, DeletingTheOnlySiteRowLeavesOneEmptyRow) {
    FillGrid({{"ONLY", "x", "1", "", "", "", ""}});
    PutCursor(0);
    messages.confirmAnswers = {true};
    form.DelB->click();
    EXPECT_EQ(Grid().rowCount(), 1);
    for (int column = 0; column < kSiteColumns; ++column) EXPECT_EQ(Cell(0, column), "");
    EXPECT_EQ(Grid().currentRow(), 0);
}

// From row 1 the key simply moves to row 2. Pressed again there, on the last row, it appends row 3
// and enters it.
TEST_F(RowCommandTest, DownArrowAddsARowOnlyBelowTheLastOne) {
    PutCursor(1);
    QTest::keyClick(&Grid(), Qt::Key_Down);
    EXPECT_EQ(Grid().rowCount(), 3);
    EXPECT_EQ(Grid().currentRow(), 2);

    QTest::keyClick(&Grid(), Qt::Key_Down);
    EXPECT_EQ(Grid().rowCount(), 4);
    EXPECT_EQ(Grid().currentRow(), 3);  // the cursor moves into the new row
    EXPECT_EQ(ObjektColumn(), QStringList({"A", "B", "C", ""}));
}

TEST_F(RowCommandTest, DownArrowWhileTypingInTheLastRowKeepsTheTextAndAddsARow) {
    Open();
    Grid().setCurrentCell(2, 1);
    Grid().editItem(Grid().item(2, 1));
    QWidget* editor = QApplication::focusWidget();
    // Makes sure a cell editor has opened. Otherwise the keys would go to the grid itself and the
    // test would check the plain arrow key again.
    ASSERT_NE(editor, &Grid());
    QTest::keyClicks(editor, "new text");
    QTest::keyClick(editor, Qt::Key_Down);
    // Opening the editor selects the old "c", so typing replaces it. The arrow key has to store
    // this text before the cursor leaves for the new row.
    EXPECT_EQ(Cell(2, 1), "new text");
    EXPECT_EQ(Grid().rowCount(), 4);
    EXPECT_EQ(Grid().currentRow(), 3);
}

// Deleting B, inserting a blank row and moving it up leaves "", A, C. Had a command saved that,
// the file would hold two records instead of three, so comparing bytes would show it.
TEST_F(RowCommandTest, RowCommandsLeaveTheFileAlone) {
    const QByteArray stored = test::FileBytes(RegisterPath());
    PutCursor(1);
    messages.confirmAnswers = {true};
    form.DelB->click();
    form.InsB->click();
    form.Button1->click();
    EXPECT_EQ(test::FileBytes(RegisterPath()), stored);
}

// --- reloading ---

TEST_F(RegisterFormTest, ReopeningAfterZpetShowsTheFileNotTheEdits) {
    SaveRegister({{"A", "stored", "", "", "", "", ""}});
    Open();
    Grid().item(0, 1)->setText("edited");
    form.CancDBFBtn->click();
    EXPECT_FALSE(form.isVisible());
    // Asks whether the grid would be visible if the form were. isVisible() would be false anyway,
    // since the form itself is hidden. With the grid hidden, the discarded edits cannot flash up
    // at the next opening.
    EXPECT_FALSE(Grid().isVisibleTo(&form));
    Open();
    EXPECT_EQ(Cell(0, 1), "stored");
}

TEST_F(RegisterFormTest, ReturningFromTheMainWindowReloads) {
    SaveRegister({{"A", "stored", "", "", "", "", ""}});
    Open();
    Grid().item(0, 1)->setText("edited");
    // Focus goes to another window of the program and comes back, with the form open throughout.
    // That is enough to reload, and the unsaved edit is given up.
    Activate(mainWindow);
    Activate(form);
    EXPECT_EQ(Cell(0, 1), "stored");
}

TEST_F(RegisterFormTest, ABoxOpenedOverTheWindowDoesNotReload) {
    SaveRegister({{"A", "stored", "", "", "", "", ""}});
    Open();
    Grid().item(0, 1)->setText("edited");
    // A modal box as the program's confirmations are: owned by the main window.
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Pozor"), QStringLiteral("?"),
                    QMessageBox::Yes | QMessageBox::No, &mainWindow);
    // exec() blocks, so the answer has to come from a timer running in the box's own event loop.
    // It waits until the box has focus: answered sooner, the form might never have lost it and the
    // test would prove nothing.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, &box, [&] {
        if (QGuiApplication::focusWindow() == box.windowHandle()) box.done(QMessageBox::Yes);
    });
    answer.start(1);
    box.exec();
    // Lets the focus changes from closing the box be handled before the form is activated again. A
    // reload queued by them would then show up in the cell.
    QCoreApplication::processEvents();
    Activate(form);
    EXPECT_EQ(Cell(0, 1), "edited");
}

// The road a user takes: the main window's menu "Databáze VKM".
TEST(RegisterFromMainWindow, MenuShowsTheLoadedRegisterCentredOnTheMainWindow) {
    QTemporaryDir folder;
    const QString programDir = folder.path() + QLatin1Char('/');
    {
        QFile settings(programDir + QStringLiteral("VKM.set"));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write("/dev/vkm-test-no-such-port\r\n2\r\n");
    }
    test::RecordingMessages messages;
    Program program(messages);
    // The register must exist before the menu is used, or opening the window would report it
    // missing and fail the last check.
    ASSERT_TRUE(SaveSites(
        SiteRegisterPath(programDir),
        {{QStringLiteral("Žďár n."), QStringLiteral("Sázava"), "1", "", "", "", ""}}, messages));
    TForm1 form1(program, programDir);
    // Declared after form1, its parent, so it is destroyed first and form1 does not delete it a
    // second time.
    TForm2 form2(program.settings, program.messages, program.now, &form1);
    // The menu item opens the window it is given here, so this has to come before trigger().
    form1.SetRegisterWindow(&form2);
    form1.show();

    form1.VKMDBF->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return form2.isVisible() && QGuiApplication::focusWindow() == form2.windowHandle();
    }));
    // Being visible and focused does not yet mean loaded: the load is queued on activation and has
    // to be delivered before the cell is read.
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(form2.isVisible());
    EXPECT_TRUE(form2.isEnabled());
    EXPECT_FALSE(form2.isModal());
    EXPECT_EQ(form2.StringGrid1->item(0, 0)->text(), QStringLiteral("Žďár n."));
    // QRect::center() rounds to whole pixels, so windows of odd and even sizes can differ by a
    // pixel in each direction.
    EXPECT_LE((form2.frameGeometry().center() - form1.frameGeometry().center()).manhattanLength(),
              2);
    EXPECT_TRUE(messages.infos.isEmpty());
}

}  // namespace
}  // namespace vkm
