/*
 * Turns the calls an export makes on its view into public fields that a test reads afterwards.
 * Hiding the gauge clears its visibility and value, but the maximum and the counts of steps and
 * repaints stay, so they can still be checked once the export has ended. Nothing is drawn.
 */
#pragma once
// A main window as the export sees it, recording what the export tests check.
#include <QStringList>

#include "data/DataView.h"

namespace vkm::test {

class RecordingView : public DataView {
  public:
    void ShowGauge(int maximum) override {
        gaugeVisible = true;
        gaugeMaximum = maximum;
    }
    void SetGaugeProgress(int value) override {
        gaugeValue = value;
        ++progressSteps;
    }
    void HideGauge() override {
        gaugeVisible = false;
        gaugeValue = 0;
    }
    void RepaintWindow() override { ++repaints; }
    void SetSiteEntries(const QStringList&) override {}
    int SelectedSite() const override { return -1; }
    void SetExportChoiceEnabled(bool enabled) override { exportChoiceEnabled = enabled; }
    bool DbfChosen() const override { return dbf; }
    void SetSaveEnabled(bool enabled) override { saveEnabled = enabled; }
    void SetSaveDefault(bool) override {}
    void ShowLoadedData(const QString& text) override { loadedData = text; }

    bool gaugeVisible = false;
    // Stays -1 until ShowGauge runs, so a gauge never shown differs from one with maximum 0.
    int gaugeMaximum = -1;
    int gaugeValue = 0;
    int progressSteps = 0;
    int repaints = 0;
    bool exportChoiceEnabled = true;
    bool dbf = false;
    bool saveEnabled = true;
    QString loadedData;
};

}  // namespace vkm::test
