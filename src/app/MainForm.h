#pragma once
// The main window Form1: status panel, buttons, site list, format choice and the
// main menu. Every user action starts here. Controls and menu items are public,
// named as on the form, so handlers of every subsystem and the tests can reach them.
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>

#include "app/Messages.h"
#include "app/ProgramFolder.h"
#include "link/DeferredExchange.h"
#include "link/ShowInfo.h"
#include "ui/WindowEventPump.h"

namespace vkm {

struct Program;

class TForm1 : public QMainWindow, public StatusPanel {
    Q_OBJECT

  public:
    // Runs FormCreate: reads the settings from `programDir` and opens the link.
    explicit TForm1(Program& program, const QString& programDir = DefaultProgramDir(),
                    QWidget* parent = nullptr);
    // Runs FormClose: releases the link and writes the settings.
    ~TForm1() override;

    // The secondary windows, created after the main window; the menu shows them.
    void SetRegisterWindow(QWidget* form2) { Form2 = form2; }
    void SetPortWindow(QWidget* form3) { Form3 = form3; }
    void SetCalibrationWindow(QWidget* form5) { Form5 = form5; }

    // "VKM na " and the port in use.
    void ShowPortInCaption();

    // StatusPanel: Label2 ... Label5 hold the four lines of "Info".
    void ClearPanel() override;
    void ShowLine(int line, const QString& text) override;

    // Status panel and progress.
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label1 = nullptr;
    QTableWidget* StringGrid1 = nullptr;  // row 0 is the header row
    QProgressBar* Gauge1 = nullptr;
    // Actions.
    QPushButton* PmptBtn = nullptr;
    QPushButton* InfoButon = nullptr;
    QPushButton* PrenosButon = nullptr;
    QListWidget* ListBox1 = nullptr;
    QPushButton* UloBtn = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    QRadioButton* RB1 = nullptr;  // DBF
    QRadioButton* RB2 = nullptr;  // ODB
    QPushButton* EraseButon = nullptr;

    // MainMenu1.
    QMenu* Soubor1 = nullptr;
    QAction* VKMDBF = nullptr;
    QAction* OtevritODB1 = nullptr;
    QMenu* Nastaven1 = nullptr;
    QMenu* Kanly1 = nullptr;
    QAction* N11 = nullptr;
    QAction* N21 = nullptr;
    QMenu* Interval1 = nullptr;
    QAction* N60min1 = nullptr;
    QAction* N30min1 = nullptr;
    QAction* N10min1 = nullptr;
    QAction* N5min1 = nullptr;
    QAction* N2min1 = nullptr;
    QAction* N1min1 = nullptr;
    QAction* N30sec1 = nullptr;
    QAction* N10sec1 = nullptr;
    QAction* Port1 = nullptr;
    QMenu* Servis1 = nullptr;  // visible only in service mode
    QAction* Kalibrace1 = nullptr;
    QAction* FullMem1 = nullptr;

    // The export's save dialog as designed; the export adapts it and asks Messages.
    SaveFileRequest SaveDialog1{QString(), QStringLiteral("dbf"), QStringLiteral("Dbase (*.dbf)")};
    // The live readout's timer; inactive until a readout starts.
    QTimer* Timer1 = nullptr;

    // Handlers of this window.
    void FormCreate(const QString& programDir);
    void ActivateForm();
    void FormClose();
    void SaveSettings();
    void Button1Click();
    void Port1Click();
    void VKMDBFClick();
    void Kalibrace1Click();
    void RB1Click();
    void RB2Click();
    // Download, site choice and export; their bodies live with the data routines.
    void PrenosButonClick();
    void FullMem1Click();
    void ListBox1Click();
    void UloBtnClick();
    void OtevritODB1Click();
    // Logger configuration and the live readout; their bodies live with the service routines.
    void N11Click();
    void N21Click();
    void N60min1Click();
    void N30min1Click();
    void N10min1Click();
    void N5min1Click();
    void N2min1Click();
    void N1min1Click();
    void N30sec1Click();
    void N10sec1Click();
    void EraseButonClick();
    void PmptBtnClick();
    void Timer1Timer();

  private:
    void BuildControls();
    void BuildMenu();
    void ConnectHandlers();
    void ShowReadoutRunning(bool running);
    void RunReadoutTick();

    Program& program_;
    // What the exchanges started here let the window do between their steps.
    WindowEventPump pump_;
    // The readout's tick, run when the timer fires or, if an exchange holds the link then,
    // right after it.
    DeferredExchange readoutTick_;
    QPointer<QWidget> Form2;  // site register
    QPointer<QWidget> Form3;  // port choice
    QPointer<QWidget> Form5;  // calibration
};

}  // namespace vkm
