#pragma once
// The parts of the main window that download, site choice and export act on. The main
// window implements it on its widgets; tests can record what happens.
#include <QString>
#include <QStringList>

namespace vkm {

class DataView {
  public:
    virtual ~DataView() = default;

    // Gauge1: shown with minimum 0 and `maximum`; progress; hidden and reset to 0.
    virtual void ShowGauge(int maximum) = 0;
    virtual void SetGaugeProgress(int value) = 0;
    virtual void HideGauge() = 0;
    // Repaints the main window at once.
    virtual void RepaintWindow() = 0;

    // ListBox1: its entries and the selected one (-1 when none).
    virtual void SetSiteEntries(const QStringList& entries) = 0;
    virtual int SelectedSite() const = 0;
    // ListBox1 (also shown when enabled), RB1, RB2, Label6 and Label7 together.
    virtual void SetExportChoiceEnabled(bool enabled) = 0;
    // RB1 is checked: the DBF format is chosen.
    virtual bool DbfChosen() const = 0;

    // UloBtn, and whether it is the window's default button.
    virtual void SetSaveEnabled(bool enabled) = 0;
    virtual void SetSaveDefault(bool isDefault) = 0;

    // The lines that say what data are loaded (LoadedDataText), kept until new data come;
    // a view without such lines ignores them.
    virtual void ShowLoadedData(const QString& /*text*/) {}
};

// A view with no window behind it, for writers that show neither gauge nor controls.
class NoDataView : public DataView {
  public:
    void ShowGauge(int) override {}
    void SetGaugeProgress(int) override {}
    void HideGauge() override {}
    void RepaintWindow() override {}
    void SetSiteEntries(const QStringList&) override {}
    int SelectedSite() const override { return -1; }
    void SetExportChoiceEnabled(bool) override {}
    bool DbfChosen() const override { return false; }
    void SetSaveEnabled(bool) override {}
    void SetSaveDefault(bool) override {}
};

}  // namespace vkm
