#pragma once
// "Databáze GSM": the site register VKM.DBF in a grid, edited row by row and saved whole.
//
// The grid's header row lives in the table's horizontal header, so grid row r
// (r >= 1) is table row r - 1 and every table row is a site row.
#include <QWidget>
#include <vector>

#include "core/Clock.h"
#include "core/Messages.h"
#include "core/Settings.h"
#include "data/SiteRegister.h"
#include "ui/ReturnWatch.h"

class QPushButton;
class QTableWidget;

namespace vkm {

class TForm2 : public QWidget {
    Q_OBJECT

  public:
    // Created hidden and disabled; `mainWindow` is the window it is centred on. The
    // register is the one in `settings.ProgramDir`; a save stamps the date of `now`.
    TForm2(const Settings& settings, Messages& messages, const Clock& now, QWidget* mainWindow);

    QTableWidget* const StringGrid1;
    QPushButton* const UlDBFBtn;
    QPushButton* const CancDBFBtn;
    QPushButton* const InsB;
    QPushButton* const DelB;
    QPushButton* const Button1;
    QPushButton* const Button2;

    void FormActivate();
    void FormClose();
    void UlDBFBtnClick();
    void CancDBFBtnClick();
    void StringGrid1KeyDown(int key);
    void Button1Click();
    void Button2Click();
    void InsBClick();
    void DelBClick();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void CentreOnMainWindow();
    QString RegisterPath() const;
    std::vector<SiteRow> GridRows() const;
    QString Cell(int row, int column) const;
    void SetCell(int row, int column, const QString& text);
    void ExchangeRows(int row, int other);
    void MoveCursorTo(int row);

    const Settings& settings_;
    Messages& messages_;
    const Clock& now_;
    QWidget* const mainWindow_;
    // Reloads the grid when the window opens and when the user comes back from
    // another window of the program.
    ReturnWatch* const returnWatch_;
};

}  // namespace vkm
