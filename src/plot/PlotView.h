#pragma once
// The plot of a download: one lane per channel, all on one local-time axis. The wheel
// zooms the time around the pointer, dragging pans (a lane zoomed in value also up and
// down), a rectangle drawn with the right button or with Ctrl held zooms into it, a double
// click shows the whole range again. The record under the pointer is marked and reported.
// Keys: the arrows pan, + and - zoom around the middle, Home shows the whole range.
#include <QImage>
#include <QWidget>
#include <optional>
#include <vector>

#include "data/PlotSeries.h"

namespace vkm {

class PlotView : public QWidget {
    Q_OBJECT

  public:
    explicit PlotView(QWidget* parent = nullptr);

    // Shows `series` over its whole range.
    void SetSeries(PlotSeries series);
    const PlotSeries& Series() const { return series_; }
    // The whole time range, every lane fitted to its values.
    void ShowWholeRange();
    // The time range shown, in ms since the epoch.
    double From() const { return from_; }
    double To() const { return to_; }
    // The plot as drawn at `size`, without the pointer's mark.
    QImage Render(QSize size) const;

  signals:
    // The time of the record under the pointer and the value of the lane's channel; empty
    // when the pointer is over no lane.
    void PointerText(const QString& text);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    struct ValueRange {
        double low = 0.0;
        double high = 1.0;
    };
    struct Layout {
        QRect plot;                // all lanes, the width of the time axis
        std::vector<QRect> lanes;  // one per channel, top to bottom
    };
    enum class Drag { None, Pan, Zoom };

    Layout LayoutFor(QSize size) const;
    void Paint(QPainter& painter, QSize size, bool withPointer) const;
    void PaintLegend(QPainter& painter, const QRect& area) const;
    void PaintLane(QPainter& painter, std::size_t lane, const QRect& area) const;
    void PaintTimeAxis(QPainter& painter, const Layout& layout) const;
    void PaintPointer(QPainter& painter, const Layout& layout) const;
    // The values lane `lane` shows: the range fixed by a zoom, or its visible values.
    ValueRange LaneRange(std::size_t lane) const;
    ValueRange FittedRange(const std::vector<QPointF>& points) const;
    std::vector<QPointF> VisiblePoints(std::size_t lane, int columns) const;
    double XOf(double time, const QRect& plot) const;
    double TimeAt(double x, const QRect& plot) const;
    int LaneAt(QPoint place) const;
    // Shows [from, to], kept inside the whole range and no shorter than a few records.
    void SetTimeRange(double from, double to);
    // Zooms by `factor` of the span around the time `anchor`.
    void ZoomAround(double anchor, double factor);
    void PointAt(QPoint place);
    void ForgetPointer();

    PlotSeries series_;
    double wholeFrom_ = 0.0, wholeTo_ = 1.0, minSpan_ = 1.0;
    double from_ = 0.0, to_ = 1.0;
    std::vector<std::optional<ValueRange>> fixedRanges_;  // per lane

    Drag drag_ = Drag::None;
    QPoint pressedAt_, draggedTo_;
    double pressedFrom_ = 0.0, pressedTo_ = 0.0;
    int pressedLane_ = -1;

    std::optional<std::size_t> pointedRecord_;
    int pointedLane_ = -1;
};

}  // namespace vkm
