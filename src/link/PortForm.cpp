/*
 * Fills a drop-down with the ports present and lets the user test one or make it the program's
 * port. Showing the window arms a watch whose signal rebuilds the list through FormActivate. Both
 * buttons take the choice from SelectedPort, keep it in CandidatePort and hand it to TestPort or
 * ChoosePort. ShowResult puts the outcome of a test in the label, and a rebuild or a new click
 * clears it.
 */
#include "link/PortForm.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>

#include "link/PortSwitch.h"

namespace vkm {
namespace {

constexpr QSize kClientSize(354, 79);
constexpr int kItemHeight = 13;

const QString kUnavailable = QStringLiteral(" není dostupný");
const QString kAnswered = QStringLiteral("Test VKM - OK");
const QString kNoAnswer = QStringLiteral("Není odpověď z VKM");
const QString kPermissionHint = QStringLiteral(
    "Systém port nedovolil otevřít: chybí oprávnění. Uživatel musí být ve skupině dialout "
    "(sudo usermod -aG dialout $USER, pak se znovu přihlásit).");

template <class T>
T* Named(T* object, const char* name) {
    object->setObjectName(QLatin1StringView(name));
    return object;
}

QLabel* MakeLabel(QWidget* form) {
    auto* label = Named(new QLabel(form), "Label1");
    label->move(16, 16);
    return label;
}

QComboBox* MakeComboBox(QWidget* form) {
    auto* box = Named(new QComboBox(form), "ComboBox1");
    box->setGeometry(16, 40, 161, 21);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);  // typing picks among the items, never adds one
    return box;
}

QPushButton* MakeButton(QWidget* form, const char* name, const QString& caption, int left) {
    auto* button = Named(new QPushButton(caption, form), name);
    button->setGeometry(left, 40, 65, 25);
    button->setAutoDefault(false);
    return button;
}

// The form's own font; systems without it get their sans-serif face.
QFont FormFont() {
    QFont font(QStringLiteral("MS Sans Serif"), 8);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

}  // namespace

TForm3::TForm3(SerialLink& link, Settings& settings, const PortSystem& ports, QWidget* mainWindow)
    : QWidget(mainWindow, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowCloseButtonHint),
      Label1(MakeLabel(this)),
      ComboBox1(MakeComboBox(this)),
      OKb(MakeButton(this, "OKb", QStringLiteral("OK"), 272)),
      TestB(MakeButton(this, "TestB", QStringLiteral("Test"), 192)),
      link_(link),
      settings_(settings),
      ports_(ports),
      mainWindow_(mainWindow),
      returnWatch_(new ReturnWatch(this, Qt::DirectConnection)) {
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("Vyber port"));
    setFont(FormFont());
    resize(kClientSize);
    setTabOrder(ComboBox1, OKb);
    setTabOrder(OKb, TestB);
    connect(OKb, &QPushButton::clicked, this, &TForm3::OKbClick);
    connect(TestB, &QPushButton::clicked, this, &TForm3::TestBClick);
    connect(returnWatch_, &ReturnWatch::Returned, this, &TForm3::FormActivate);
}

void TForm3::FormActivate() {
    ShowResult({});
    const PortChoice choice = ChoosablePorts(ports_.Ports(), settings_.PortName, kHostPortNaming);
    ComboBox1->clear();
    for (const PortItem& item : choice.items) {
        ComboBox1->addItem(item.name);
        const int index = ComboBox1->count() - 1;
        ComboBox1->setItemData(index, item.toolTip, Qt::ToolTipRole);
        ComboBox1->setItemData(index, QSize(0, kItemHeight), Qt::SizeHintRole);
    }
    // Adding the first item to an empty combo box selects it, so the index is set even when it is
    // -1: otherwise a port nobody chose would look picked.
    ComboBox1->setCurrentIndex(choice.preselected);
}

void TForm3::OKbClick() {
    ShowResult({});
    const QString port = SelectedPort();
    if (port.isEmpty()) return;
    CandidatePort = port;
    // ChoosePort writes settings_.PortName through a reference, so the signal has to come after
    // it: a listener would otherwise read the old name.
    ChoosePort(link_, settings_.PortName, CandidatePort);
    emit PortNameChanged();
    hide();
    setEnabled(false);
}

void TForm3::TestBClick() {
    ShowResult({});
    repaint();  // the old result goes before the test blocks the window
    const QString port = SelectedPort();
    if (port.isEmpty()) return;
    CandidatePort = port;
    switch (TestPort(link_, CandidatePort)) {
        case PortTestResult::Unavailable:
            ShowResult(CandidatePort + kUnavailable,
                       ports_.PermissionMissing(CandidatePort) ? kPermissionHint : QString());
            break;
        case PortTestResult::Answered:
            ShowResult(kAnswered);
            break;
        case PortTestResult::NoAnswer:
            ShowResult(kNoAnswer);
            break;
    }
}

void TForm3::showEvent(QShowEvent* event) {
    // Spontaneous show events come from the window system, as when a minimised window is restored;
    // they must not move a window the user has placed elsewhere.
    if (!event->spontaneous()) {
        CentreOnMainWindow();
        returnWatch_->Arm();
    }
    QWidget::showEvent(event);
}

void TForm3::CentreOnMainWindow() {
    if (mainWindow_ == nullptr) return;
    QRect frame = frameGeometry();
    frame.moveCenter(mainWindow_->frameGeometry().center());
    // move() sets the corner of the frame, not of the client area, so it is the frame rectangle
    // that gets centred.
    move(frame.topLeft());
}

// Text and tool tip are replaced together, so a result without a hint also removes the previous
// one's. No layout manages the label, hence the explicit resize.
void TForm3::ShowResult(const QString& text, const QString& hint) {
    Label1->setText(text);
    Label1->setToolTip(hint);
    Label1->adjustSize();
}

QString TForm3::SelectedPort() const {
    // The field is editable, so its text can differ from the current item; the text decides. Case
    // counts: with Com3 in the list, a typed com3 finds nothing and gives an empty name.
    const int index =
        ComboBox1->findText(ComboBox1->currentText(), Qt::MatchExactly | Qt::MatchCaseSensitive);
    return index >= 0 ? ComboBox1->itemText(index) : QString();
}

}  // namespace vkm
