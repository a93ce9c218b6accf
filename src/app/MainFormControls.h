#pragma once
// The controls of the main window as the form places them: each made with its object name,
// place, font and caption on the window's client area.
#include <QFont>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRect>
#include <QSize>
#include <QTableWidget>

namespace vkm {

inline constexpr QSize kClientSize(299, 351);
inline constexpr QRect kReadoutGridPlace(22, 0, 251, 161);

// The form's own font; systems without it get their sans-serif face.
QFont FormFont(int points, QFont::Weight weight = QFont::Normal);
// The status panel lines line up in columns only in a fixed-pitch face.
QFont StatusFont();

template <class T>
T* Named(T* object, const char* name) {
    object->setObjectName(QLatin1StringView(name));
    return object;
}

// Labels size themselves to their text, wherever it changes.
void SetLabelText(QLabel* label, const QString& text);

QLabel* MakeLabel(QWidget* parent, const char* name, QPoint place, const QFont& font,
                  const QString& caption = {});
QPushButton* MakeButton(QWidget* parent, const char* name, QRect place, const QString& caption,
                        const QString& hint = {});
QRadioButton* MakeRadioButton(QWidget* parent, const char* name, QRect place);
QMenu* MakeMenu(QMenuBar* bar, const char* name, const QString& title);
QMenu* MakeMenu(QMenu* menu, const char* name, const QString& title);
QAction* MakeAction(QMenu* menu, const char* name, const QString& text);

// The client area the controls sit on, made when the first control asks for it.
QWidget* ClientArea(QMainWindow* window);
// The download's gauge, hidden until a download shows it.
QProgressBar* MakeGauge(QWidget* parent);
// In the status bar: what data are loaded; a long file name is clipped there and shown
// whole in the tooltip.
QLabel* MakeLoadedDataLabel(QMainWindow* window);
QListWidget* MakeSiteList(QWidget* parent);
// The live readout grid: 8 channel columns, a header row and eight reading rows, every
// cell present and empty; hidden until a readout runs.
QTableWidget* MakeReadoutGrid(QWidget* parent);

}  // namespace vkm
