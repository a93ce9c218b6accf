#pragma once
// A main window as the data routines see it, recording what they do to it.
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
    void ProcessPendingEvents() override { ++eventRounds; }
    void RepaintWindow() override { ++repaints; }
    void SetSiteEntries(const QStringList& list) override { entries = list; }
    int SelectedSite() const override { return selected; }
    void SetExportChoiceEnabled(bool enabled) override { exportChoiceEnabled = enabled; }
    bool DbfChosen() const override { return dbf; }
    void SetSaveEnabled(bool enabled) override { saveEnabled = enabled; }
    void SetSaveDefault(bool isDefault) override { saveDefault = isDefault; }

    bool gaugeVisible = false;
    int gaugeMaximum = -1;
    int gaugeValue = 0;
    int progressSteps = 0;
    int eventRounds = 0;
    int repaints = 0;
    QStringList entries;
    int selected = -1;
    bool exportChoiceEnabled = true;
    bool dbf = false;
    bool saveEnabled = true;
    bool saveDefault = false;
};

}  // namespace vkm::test
