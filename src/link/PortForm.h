#pragma once
// "Vyber port": pick the logger's port from those present, test it, make it the
// program's port. Works beside the main window, not modal.
#include <QString>
#include <QWidget>

#include "core/Settings.h"
#include "link/PortList.h"
#include "link/SerialLink.h"
#include "ui/ReturnWatch.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace vkm {

class TForm3 : public QWidget {
    Q_OBJECT

  public:
    // Created hidden; `mainWindow` is the window it is centred on. OK sets the link's port
    // and `settings.PortName`.
    TForm3(SerialLink& link, Settings& settings, const PortSystem& ports, QWidget* mainWindow);

    QLabel* const Label1;
    QComboBox* const ComboBox1;
    QPushButton* const OKb;
    QPushButton* const TestB;

    // The port picked in the window and being tried.
    QString CandidatePort;

    void FormActivate();
    void OKbClick();
    void TestBClick();

  signals:
    // OK has settled the program's port: the main window names it in its caption.
    void PortNameChanged();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void CentreOnMainWindow();
    void ShowResult(const QString& text, const QString& hint = {});
    // The item the text field shows; empty when the text is no item of the list.
    QString SelectedPort() const;

    SerialLink& link_;
    Settings& settings_;
    const PortSystem& ports_;
    QWidget* const mainWindow_;
    // Rebuilds the list when the window opens and when the user comes back to it.
    ReturnWatch* const returnWatch_;
};

}  // namespace vkm
