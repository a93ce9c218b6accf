#pragma once
// The main window Form1: status panel, buttons, site list, format choice and the
// main menu. Every user action starts here. Controls and menu items are public,
// named as on the form and created with the window, so handlers of every subsystem, the
// adapters and the tests can reach them.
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
#include <cstdint>

#include "core/Messages.h"
#include "core/ProgramFolder.h"
#include "data/PlotSeries.h"
#include "link/DeferredExchange.h"
#include "ui/WindowEventPump.h"

namespace vkm {

struct Program;
struct HistoryNews;
class PlotForm;
class HistoryForm;

class TForm1 : public QMainWindow {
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

    // Status panel (Label2 ... Label5 hold the four lines of "Info") and progress.
    QLabel* const Label2;
    QLabel* const Label3;
    QLabel* const Label4;
    QLabel* const Label5;
    QLabel* const Label1;
    // Below the client area: what data are loaded (source, newest reading, completeness).
    QLabel* const LoadedData;
    QTableWidget* const StringGrid1;  // row 0 is the header row
    QProgressBar* const Gauge1;
    // Actions.
    QPushButton* const PmptBtn;
    QPushButton* const InfoButon;
    QPushButton* const PrenosButon;
    QListWidget* const ListBox1;
    QPushButton* const UloBtn;
    QLabel* const Label6;
    QLabel* const Label7;
    QRadioButton* const RB1;  // DBF
    QRadioButton* const RB2;  // ODB
    QPushButton* const EraseButon;

    // MainMenu1.
    QMenu* const Soubor1;
    QAction* const VKMDBF;
    QAction* const OtevritODB1;
    QAction* const SlozkaArchivu1;  // the archive folder in the system's file manager
    // The loaded data linked in the history to the chosen site, without saving a file;
    // usable only when there is a site to link them to (ShowWhetherSiteAssignable).
    QAction* const PriraditKLokalite1;
    QMenu* const Nastaven1;
    QMenu* const Kanly1;
    QAction* const N11;
    QAction* const N21;
    QMenu* const Interval1;
    QAction* const N60min1;
    QAction* const N30min1;
    QAction* const N10min1;
    QAction* const N5min1;
    QAction* const N2min1;
    QAction* const N1min1;
    QAction* const N30sec1;
    QAction* const N10sec1;
    QAction* const Port1;
    QAction* const NastaveniHistorie1;  // where the history lives
    QMenu* const Servis1;               // visible only in service mode
    QAction* const Kalibrace1;
    QAction* const FullMem1;
    QAction* const Graf1;      // the plot of the download
    QAction* const Historie1;  // the history of the sites

    // The export's save dialog as designed; the export adapts it and asks Messages.
    SaveFileRequest SaveDialog1{QString(), QStringLiteral("dbf"), QStringLiteral("Dbase (*.dbf)")};
    // The live readout's timer; inactive until a readout starts.
    QTimer* const Timer1;

    // Settings read and written, the output format (MainFormSettingsHandlers.cpp).
    void FormCreate(const QString& programDir);
    void FormClose();
    void SaveSettings();
    void RB1Click();
    void RB2Click();
    // "Info", its panel and the port window (MainFormLinkHandlers.cpp).
    void ActivateForm();
    void Button1Click();
    void Port1Click();
    // Download, site choice, export and the register window (MainFormDataHandlers.cpp).
    void VKMDBFClick();
    void PrenosButonClick();
    void FullMem1Click();
    void ListBox1Click();
    void UloBtnClick();
    void OtevritODB1Click();
    void SlozkaArchivu1Click();
    // The plot of the download in the window "Graf".
    void Graf1Click();
    // The window "Historie", the assignment to a site and where the history lives
    // (MainFormHistoryHandler.cpp).
    void Historie1Click();
    void PriraditKLokalite1Click();
    void NastaveniHistorie1Click();
    // Enables "Přiřadit k lokalitě" when there is a site to link to, or says why not.
    void ShowWhetherSiteAssignable();
    // Logger configuration, the live readout and calibration (MainFormServiceHandlers.cpp).
    void Kalibrace1Click();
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
    void ArrangeControls();
    void ConnectHandlers();
    void SendSetting(std::uint8_t command);
    void ShowReadoutRunning(bool running);
    void RunReadoutTick();
    // An open "Graf" shows the data and the site chosen now; without records it closes.
    void RedrawPlot();
    PlotSeries CurrentPlotSeries();
    // Why the loaded data cannot be linked to a site now, in Czech; empty when they can.
    QString SiteAssignmentBlocker();
    // Links the loaded data to register entry `site` in the background; the status line
    // says what came of it, and an open "Historie" shows it.
    void LinkToSite(int site);
    // Leaves the history in use and uses the one at `location`; the loaded data go into it
    // and an open "Historie" follows.
    void SwitchHistoryTo(const QString& location);
    // What the history's work in the background did: on the status line, in an open
    // "Historie", and an opened file's exact instant in the loaded-data text.
    void ShowHistoryNews(const HistoryNews& news);

    Program& program_;
    // What the exchanges started here let the window do between their steps.
    WindowEventPump pump_;
    // The readout's tick, run when the timer fires or, if an exchange holds the link then,
    // right after it.
    DeferredExchange readoutTick_;
    QPointer<QWidget> Form2;               // site register
    QPointer<QWidget> Form3;               // port choice
    QPointer<QWidget> Form5;               // calibration
    QPointer<PlotForm> plotWindow_;        // created by the first "Graf"
    QPointer<HistoryForm> historyWindow_;  // created by the first "Historie"
};

}  // namespace vkm
