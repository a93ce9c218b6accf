// The plot of a full memory, offscreen: 32,767 readings on two channels (16,383 records)
// turned into series, drawn whole at a window's size, and drawn again after every step of
// wheel zoom and of panning, as the window does. Beside them, the same lines drawn with every
// point, to show what reducing them to the pixel width saves.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "data/PlotSeries.h"
#include "data/RecordStamps.h"
#include "plot/PlotView.h"

namespace {

using namespace vkm;

constexpr int kReadings = 32767;
constexpr QSize kWindow(1200, 700);

// A full memory on two channels: a slow wave with noise on each.
const DownloadStore& FullMemory() {
    static const DownloadStore store = [] {
        DownloadStore full;
        full.ReadingCount = kReadings;
        full.DataChannelCount = 2;
        for (int k = 1; k <= kReadings; ++k) {
            const int raw = static_cast<int>(2000 + 1500 * std::sin(k / 900.0) + (k * 7919) % 200);
            full.LowBytes[k] = static_cast<std::uint8_t>(raw & 0xFF);
            full.HighBytes[k] = static_cast<std::uint8_t>(raw >> 8);
        }
        full.IntervalSeconds = 600;
        TakeReference(full, QDateTime(QDate(2024, 3, 7), QTime(9, 5)));
        return full;
    }();
    return store;
}

Conversion Site() {
    Conversion site;
    site.ChannelGain = {0, 100.0, 40.0};
    site.ChannelOffset = {0, 233.0, -20.0};
    return site;
}

void BM_BuildSeries(benchmark::State& state) {
    const Conversion site = Site();
    for (auto _ : state) benchmark::DoNotOptimize(BuildPlotSeries(FullMemory(), &site));
}
BENCHMARK(BM_BuildSeries)->Unit(benchmark::kMillisecond);

// "Graf" opened: the series built and drawn over the whole range.
void BM_OpenAndDrawWhole(benchmark::State& state) {
    const Conversion site = Site();
    PlotView view;
    view.resize(kWindow);
    for (auto _ : state) {
        view.SetSeries(BuildPlotSeries(FullMemory(), &site));
        benchmark::DoNotOptimize(view.Render(kWindow));
    }
}
BENCHMARK(BM_OpenAndDrawWhole)->Unit(benchmark::kMillisecond);

void Wheel(PlotView& view, int angle) {
    const QPointF middle(view.width() / 2.0, view.height() / 3.0);
    QWheelEvent wheel(middle, view.mapToGlobal(middle), {}, {0, angle}, Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&view, &wheel);
}

// One notch of the wheel and the picture drawn anew, in and out by turns.
void BM_WheelStepAndDraw(benchmark::State& state) {
    const Conversion site = Site();
    PlotView view;
    view.resize(kWindow);
    view.SetSeries(BuildPlotSeries(FullMemory(), &site));
    int notch = 0;
    for (auto _ : state) {
        Wheel(view, (notch++ / 8) % 2 == 0 ? 120 : -120);
        benchmark::DoNotOptimize(view.Render(kWindow));
    }
}
BENCHMARK(BM_WheelStepAndDraw)->Unit(benchmark::kMillisecond);

void Mouse(PlotView& view, QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
    QMouseEvent event(type, at, view.mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &event);
}

// A quarter of the records shown; every step drags 20 pixels and draws anew.
void BM_PanStepAndDraw(benchmark::State& state) {
    const Conversion site = Site();
    PlotView view;
    view.resize(kWindow);
    view.SetSeries(BuildPlotSeries(FullMemory(), &site));
    for (int i = 0; i < 8; ++i) Wheel(view, 120);
    const QPointF start(view.width() / 2.0, view.height() / 3.0);
    int step = 0;
    for (auto _ : state) {
        const double dx = (step++ / 20) % 2 == 0 ? 20.0 : -20.0;
        Mouse(view, QEvent::MouseButtonPress, start, Qt::LeftButton);
        Mouse(view, QEvent::MouseMove, start + QPointF(dx, 0), Qt::LeftButton);
        Mouse(view, QEvent::MouseButtonRelease, start + QPointF(dx, 0), Qt::NoButton);
        benchmark::DoNotOptimize(view.Render(kWindow));
    }
}
BENCHMARK(BM_PanStepAndDraw)->Unit(benchmark::kMillisecond);

// The lines with every point, as a plot without reduction would draw them.
void BM_DrawEveryPointUnreduced(benchmark::State& state) {
    const Conversion site = Site();
    const PlotSeries series = BuildPlotSeries(FullMemory(), &site);
    const double from = static_cast<double>(series.times.front());
    const double span = static_cast<double>(series.times.back()) - from;
    QImage image(kWindow, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::blue, 1));
        for (std::size_t lane = 0; lane < series.channels.size(); ++lane) {
            const std::vector<double>& values = series.channels[lane].values;
            const auto [low, high] = std::minmax_element(values.begin(), values.end());
            const double top = 30.0 + static_cast<double>(lane) * 320.0;
            QPolygonF line;
            for (std::size_t i = 0; i < values.size(); ++i) {
                line.append({(static_cast<double>(series.times[i]) - from) / span * kWindow.width(),
                             top + 300.0 * (*high - values[i]) / (*high - *low)});
            }
            painter.drawPolyline(line);
        }
        benchmark::DoNotOptimize(image.bits());
    }
}
BENCHMARK(BM_DrawEveryPointUnreduced)->Unit(benchmark::kMillisecond);

}  // namespace
