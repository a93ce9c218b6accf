/*
 * Draws the channels of a series as lanes stacked over one time axis and lets mouse and keys move
 * through them. The visible time runs from from_ to to_, which SetTimeRange keeps within the whole
 * range; a lane fits its values to what is visible unless fixedRanges_ holds a range for it. Input
 * handlers change this state and request a repaint. Paint serves both the screen and Render,
 * working out the layout from the given size each time.
 */
#include "plot/PlotView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <utility>

#include "data/PointReduction.h"
#include "plot/PlotAxes.h"

namespace vkm {
namespace {

// Margins around the lanes: value marks and their title on the left, time marks, dates
// and the time title below, the legend above.
constexpr int kLeft = 84;
constexpr int kRight = 16;
constexpr int kLegend = 26;
constexpr int kBottomLines = 3;
constexpr int kLaneGap = 10;
constexpr int kTimeMarkSpacing = 96;
constexpr int kValueMarkSpacing = 28;
constexpr int kSmallestDrag = 5;        // pixels a drawn rectangle must span to zoom
constexpr int kRecordsInNarrowest = 4;  // the narrowest time range shows this many intervals
constexpr double kWheelStep = 0.85;     // span after one notch of the wheel, zooming in
constexpr double kKeyPanStep = 0.1;     // share of the span one arrow key moves
constexpr double kFitMargin = 0.05;     // room above and below the values of a fitted lane

const std::array<QColor, 8> kChannelColours = {
    QColor(31, 119, 180),  QColor(214, 39, 40), QColor(44, 160, 44),   QColor(255, 127, 14),
    QColor(148, 103, 189), QColor(140, 86, 75), QColor(227, 119, 194), QColor(23, 190, 207)};

// The colours repeat after eight lanes: lane 8 has the colour of lane 0.
QColor ChannelColour(std::size_t lane) {
    return kChannelColours[lane % kChannelColours.size()];
}

QString ChannelName(const PlotChannel& channel) {
    return QStringLiteral("Kanál %1").arg(channel.number);
}

QString ValueTitle(const PlotChannel& channel) {
    return channel.converted ? QStringLiteral("převedená hodnota")
                             : QStringLiteral("surová hodnota (0–4095)");
}

}  // namespace

PlotView::PlotView(QWidget* parent) : QWidget(parent) {
    // Without tracking, Qt sends move events only while a button is held, and the marked record
    // would not follow the bare pointer.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::CrossCursor);
    setMinimumSize(320, 200);
}

void PlotView::SetSeries(PlotSeries series) {
    series_ = std::move(series);
    const std::vector<qint64>& times = series_.times;
    constexpr double kLoneRecordSpan = 60'000.0;
    // An empty series still gets a range of one minute, since XOf divides by the visible span.
    if (times.empty()) {
        wholeFrom_ = 0.0;
        wholeTo_ = kLoneRecordSpan;
    } else {
        wholeFrom_ = static_cast<double>(times.front());
        wholeTo_ = static_cast<double>(times.back());
        // A single record, or several with the same time, would span nothing, so half a minute is
        // added on either side.
        if (wholeTo_ <= wholeFrom_) {
            wholeFrom_ -= kLoneRecordSpan / 2;
            wholeTo_ += kLoneRecordSpan / 2;
        }
    }
    const double interval =
        times.size() > 1 ? static_cast<double>(times[1] - times[0]) : kLoneRecordSpan;
    // The interval is that of the first two records: one minute apart, they give a narrowest span
    // of 4 * 60000 = 240000 ms. One second is the floor, and the whole range the ceiling, because
    // the clamp in SetTimeRange needs minSpan_ not to exceed it.
    minSpan_ = std::min(wholeTo_ - wholeFrom_, std::max(1000.0, kRecordsInNarrowest * interval));
    // The index belongs to the old series and could lie past the end of the new one.
    pointedRecord_.reset();
    ShowWholeRange();
}

void PlotView::ShowWholeRange() {
    from_ = wholeFrom_;
    to_ = wholeTo_;
    // Dropping the fixed ranges lets the lanes fit their values again. The list also gets one
    // entry per channel here, which PaintLane and LaneRange rely on when they index it by lane.
    fixedRanges_.assign(series_.channels.size(), std::nullopt);
    update();
}

QImage PlotView::Render(QSize size) const {
    // A new QImage has undefined pixels; Paint fills the whole area with white before it draws.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    Paint(painter, size, false);
    return image;
}

void PlotView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    Paint(painter, size(), true);
}

PlotView::Layout PlotView::LayoutFor(QSize size) const {
    const int line = fontMetrics().height();
    Layout layout;
    layout.plot = QRect(QPoint(kLeft, kLegend),
                        QPoint(size.width() - kRight, size.height() - kBottomLines * line - 8));
    const int lanes = static_cast<int>(series_.channels.size());
    // Returning here keeps the divisions by the lane count below from dividing by zero.
    if (lanes == 0) return layout;
    // Many lanes in a small window get narrower gaps; every lane keeps a few pixels.
    const int gap = std::min(kLaneGap, layout.plot.height() / (4 * lanes));
    // A plot 400 pixels high with 4 lanes has gaps of 10 and lanes of (400 - 30) / 4 = 92 pixels.
    // The minimum of 2 keeps the height usable as a divisor when values are turned into pixels.
    const int height = std::max(2, (layout.plot.height() - (lanes - 1) * gap) / lanes);
    for (int lane = 0; lane < lanes; ++lane) {
        layout.lanes.emplace_back(layout.plot.left(), layout.plot.top() + lane * (height + gap),
                                  layout.plot.width(), height);
    }
    return layout;
}

void PlotView::Paint(QPainter& painter, QSize size, bool withPointer) const {
    painter.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    painter.setFont(font());
    const Layout layout = LayoutFor(size);
    // Very small sizes stop here too, before anything is scaled to the plot's width or the lanes'
    // height.
    if (series_.Empty() || layout.plot.width() < 10 || layout.plot.height() < 10) {
        painter.setPen(Qt::darkGray);
        painter.drawText(QRect(QPoint(0, 0), size), Qt::AlignCenter,
                         QStringLiteral("Žádná data k zobrazení"));
        return;
    }
    PaintLegend(painter, QRect(kLeft, 0, layout.plot.width(), kLegend));
    // The time grid is painted before the lanes, so that the curves lie over it.
    PaintTimeAxis(painter, layout);
    for (std::size_t lane = 0; lane < layout.lanes.size(); ++lane)
        PaintLane(painter, lane, layout.lanes[lane]);
    // A saved picture ends here, without the pointer mark and the zoom rectangle.
    if (!withPointer) return;
    PaintPointer(painter, layout);
    if (drag_ == Drag::Zoom) {
        painter.setPen(QPen(Qt::black, 1, Qt::DashLine));
        painter.setBrush(QColor(0, 0, 0, 24));
        painter.drawRect(QRect(pressedAt_, draggedTo_).normalized());
    }
}

void PlotView::PaintLegend(QPainter& painter, const QRect& area) const {
    const QFontMetrics metrics = painter.fontMetrics();
    int x = area.left();
    const int y = area.center().y();
    for (std::size_t lane = 0; lane < series_.channels.size(); ++lane) {
        const PlotChannel& channel = series_.channels[lane];
        painter.setPen(QPen(ChannelColour(lane), 2));
        painter.drawLine(x, y, x + 20, y);
        const QString text = ChannelName(channel) + QStringLiteral(": ") + ValueTitle(channel);
        painter.setPen(Qt::black);
        painter.drawText(x + 26, y + metrics.ascent() / 2 - 1, text);
        // The sample line takes 20 pixels and 6 more lead to the text; 24 stay free before the
        // next entry.
        x += 26 + metrics.horizontalAdvance(text) + 24;
    }
}

void PlotView::PaintTimeAxis(QPainter& painter, const Layout& layout) const {
    const QRect& plot = layout.plot;
    const int line = painter.fontMetrics().height();
    const std::vector<AxisTick> ticks = TimeTicks(from_, to_, plot.width(), kTimeMarkSpacing);
    for (const AxisTick& tick : ticks) {
        const int x = qRound(XOf(tick.at, plot));
        painter.setPen(QColor(225, 225, 225));
        for (const QRect& lane : layout.lanes) painter.drawLine(x, lane.top(), x, lane.bottom());
        painter.setPen(Qt::black);
        painter.drawLine(x, plot.bottom(), x, plot.bottom() + 4);
        // The box is as wide as the spacing asked of TimeTicks and centred on the mark, so that
        // the boxes of marks at that spacing do not overlap.
        const QRect under(x - kTimeMarkSpacing / 2, plot.bottom() + 4, kTimeMarkSpacing, line);
        painter.drawText(under, Qt::AlignHCenter | Qt::AlignTop, tick.label);
        // On steps of a day or more the marks have no time label, and the date moves up into its
        // line.
        painter.drawText(under.translated(0, tick.label.isEmpty() ? 0 : line),
                         Qt::AlignHCenter | Qt::AlignTop, tick.dateLabel);
    }
    painter.drawText(QRect(plot.left(), plot.bottom() + 4 + 2 * line, plot.width(), line),
                     Qt::AlignRight | Qt::AlignTop, QStringLiteral("místní čas"));
}

void PlotView::PaintLane(QPainter& painter, std::size_t lane, const QRect& area) const {
    const PlotChannel& channel = series_.channels[lane];
    const std::vector<QPointF> points = VisiblePoints(lane, area.width());
    // A range fixed by a zoom rectangle wins; otherwise the range follows the points in view, so
    // panning in time can rescale the lane.
    const ValueRange range = fixedRanges_[lane].value_or(FittedRange(points));
    // Pixel rows grow downwards, so a value is measured up from the bottom: with a range of 0 to
    // 200 in a lane 100 pixels high, 50 lies 25 pixels above it. The range's high must lie above
    // its low.
    const auto yOf = [&](double value) {
        return area.bottom() - (value - range.low) / (range.high - range.low) * area.height();
    };

    const QFontMetrics metrics = painter.fontMetrics();
    for (const AxisTick& tick :
         ValueTicks(range.low, range.high, area.height(), kValueMarkSpacing)) {
        const int y = qRound(yOf(tick.at));
        painter.setPen(QColor(225, 225, 225));
        painter.drawLine(area.left(), y, area.right(), y);
        painter.setPen(Qt::black);
        painter.drawLine(area.left() - 4, y, area.left(), y);
        painter.drawText(QRect(0, y - metrics.height() / 2, area.left() - 6, metrics.height()),
                         Qt::AlignRight | Qt::AlignVCenter, tick.label);
    }
    // The value title runs up the left edge.
    painter.save();
    // After the move to the lane's lower end and the quarter turn, x runs upwards, which is why
    // the lane's height serves as the text's width.
    painter.translate(2, area.bottom());
    painter.rotate(-90);
    painter.setPen(ChannelColour(lane));
    painter.drawText(QRect(0, 0, area.height(), metrics.height()), Qt::AlignCenter,
                     metrics.elidedText(ValueTitle(channel), Qt::ElideRight, area.height()));
    painter.restore();

    painter.setPen(Qt::gray);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(area);
    painter.setPen(ChannelColour(lane));
    painter.drawText(area.adjusted(6, 2, -6, -2), Qt::AlignLeft | Qt::AlignTop,
                     ChannelName(channel));

    painter.save();
    // With a fixed range, values can lie above or below the lane; the clip keeps the curve out of
    // its neighbours and the margins.
    painter.setClipRect(area.adjusted(1, 1, 0, 0));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(ChannelColour(lane), 1));
    // One line per stretch between gaps.
    QPolygonF line;
    line.reserve(static_cast<qsizetype>(points.size()));
    for (const QPointF& point : points) {
        // NaN stands for a gap: the stretch gathered so far is drawn and emptied, so no line
        // bridges the gap.
        if (!std::isnan(point.y())) {
            line.append({XOf(point.x(), area), yOf(point.y())});
            continue;
        }
        painter.drawPolyline(line);
        line.clear();
    }
    // The last stretch has no gap behind it to trigger its drawing.
    painter.drawPolyline(line);
    painter.restore();
}

void PlotView::PaintPointer(QPainter& painter, const Layout& layout) const {
    // SetSeries clears the record but not the lane, so the record has to be asked as well before
    // the lane is used.
    if (!pointedRecord_ || pointedLane_ < 0) return;
    const std::size_t record = *pointedRecord_;
    const double x = XOf(static_cast<double>(series_.times[record]), layout.plot);
    // The record nearest in time can lie outside the view, for instance after zooming into a
    // stretch between two records.
    if (x < layout.plot.left() || x > layout.plot.right()) return;
    painter.setPen(QPen(Qt::darkGray, 1, Qt::DashLine));
    for (const QRect& lane : layout.lanes)
        painter.drawLine(QPointF(x, lane.top()), QPointF(x, lane.bottom()));
    const std::size_t lane = static_cast<std::size_t>(pointedLane_);
    const QRect& area = layout.lanes[lane];
    const ValueRange range = LaneRange(lane);
    const double value = series_.channels[lane].values[record];
    const double y = area.bottom() - (value - range.low) / (range.high - range.low) * area.height();
    painter.setPen(Qt::black);
    painter.setBrush(ChannelColour(lane));
    painter.drawEllipse(QPointF(x, y), 4, 4);
}

std::vector<QPointF> PlotView::VisiblePoints(std::size_t lane, int columns) const {
    return ReducePoints(series_.times, series_.channels[lane].values, from_, to_, columns);
}

// Works out the range PaintLane uses on the screen, from the same column count, so that the
// pointer mark sits on the curve and a zoom rectangle reads the values as drawn.
PlotView::ValueRange PlotView::LaneRange(std::size_t lane) const {
    if (fixedRanges_[lane]) return *fixedRanges_[lane];
    return FittedRange(VisiblePoints(lane, std::max(1, LayoutFor(size()).plot.width())));
}

// The visible values with a little room around; a flat line sits in the middle.
PlotView::ValueRange PlotView::FittedRange(const std::vector<QPointF>& points) const {
    double low = 0.0, high = 0.0;
    bool any = false;
    for (const QPointF& point : points) {
        // Points outside the visible time and gaps must not stretch the range.
        if (point.x() < from_ || point.x() > to_ || std::isnan(point.y())) continue;
        low = any ? std::min(low, point.y()) : point.y();
        high = any ? std::max(high, point.y()) : point.y();
        any = true;
    }
    if (!any) return {};
    // A flat line would give a range of no height, by which the drawing divides; values all at 250
    // get 249 to 251.
    if (high - low < 1e-9) return {low - 1.0, high + 1.0};
    // Values from 100 to 300 get 10 at either end, so the lane shows 90 to 310.
    const double room = (high - low) * kFitMargin;
    return {low - room, high + room};
}

double PlotView::XOf(double time, const QRect& plot) const {
    return plot.left() + (time - from_) / (to_ - from_) * plot.width();
}

// The inverse of XOf. An x outside the plot gives a time outside the visible range; SetTimeRange
// limits what comes of it.
double PlotView::TimeAt(double x, const QRect& plot) const {
    return from_ + (x - plot.left()) / plot.width() * (to_ - from_);
}

// Gives -1 for a place in the margins or in a gap between lanes, which callers must check before
// indexing.
int PlotView::LaneAt(QPoint place) const {
    const Layout layout = LayoutFor(size());
    for (std::size_t lane = 0; lane < layout.lanes.size(); ++lane) {
        if (layout.lanes[lane].contains(place)) return static_cast<int>(lane);
    }
    return -1;
}

// The span is limited first and the start after it, so that a pan past an end stops there without
// shrinking the view. With a whole range of 0 to 600000 ms and a narrowest span of 240000, a
// request for -100000 to 200000 becomes 0 to 300000.
void PlotView::SetTimeRange(double from, double to) {
    const double span = std::clamp(to - from, minSpan_, wholeTo_ - wholeFrom_);
    from = std::clamp(from, wholeFrom_, wholeTo_ - span);
    from_ = from;
    to_ = from + span;
    update();
}

void PlotView::wheelEvent(QWheelEvent* event) {
    const int notches = event->angleDelta().y();
    if (notches == 0 || series_.Empty()) return;
    // Qt reports a usual wheel notch as 120, so one notch forward multiplies the span by 0.85 and
    // one back by about 1.18; finer wheel steps give a matching part of that.
    ZoomAround(TimeAt(event->position().x(), LayoutFor(size()).plot),
               std::pow(kWheelStep, notches / 120.0));
    // The plot has moved under a resting pointer, so its record is looked up again.
    PointAt(event->position().toPoint());
    event->accept();
}

// Both distances from the anchor are scaled alike, so it keeps its place on the screen: 300 within
// 100 to 1100 at factor 0.85 gives 130 to 980, with the anchor still a fifth of the way along.
// Near the ends of the data SetTimeRange may shift it.
void PlotView::ZoomAround(double anchor, double factor) {
    SetTimeRange(anchor - (anchor - from_) * factor, anchor + (to_ - anchor) * factor);
}

void PlotView::keyPressEvent(QKeyEvent* event) {
    const double span = to_ - from_;
    const double middle = (from_ + to_) / 2.0;
    switch (event->key()) {
        case Qt::Key_Left:
            SetTimeRange(from_ - span * kKeyPanStep, to_ - span * kKeyPanStep);
            break;
        case Qt::Key_Right:
            SetTimeRange(from_ + span * kKeyPanStep, to_ + span * kKeyPanStep);
            break;
        case Qt::Key_Plus:
        case Qt::Key_Equal:  // + without Shift on many layouts
            ZoomAround(middle, kWheelStep);
            break;
        case Qt::Key_Minus:
            ZoomAround(middle, 1.0 / kWheelStep);
            break;
        case Qt::Key_Home:
            ShowWholeRange();
            break;
        default:
            // Other keys go to the base class, so that a parent widget can still use them.
            QWidget::keyPressEvent(event);
            return;
    }
    // The view has moved without the pointer, so the marked record may no longer be the one under
    // it.
    ForgetPointer();
    event->accept();
}

void PlotView::mousePressEvent(QMouseEvent* event) {
    const bool rectangle =
        event->button() == Qt::RightButton ||
        (event->button() == Qt::LeftButton && event->modifiers().testFlag(Qt::ControlModifier));
    if (!rectangle && event->button() != Qt::LeftButton) return;
    drag_ = rectangle ? Drag::Zoom : Drag::Pan;
    // Both corners start at the press, so a click without movement spans one pixel and stays below
    // kSmallestDrag.
    pressedAt_ = draggedTo_ = event->position().toPoint();
    pressedFrom_ = from_;
    pressedTo_ = to_;
    pressedLane_ = LaneAt(pressedAt_);
    if (drag_ == Drag::Pan) setCursor(Qt::ClosedHandCursor);
}

void PlotView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint place = event->position().toPoint();
    // Kept before draggedTo_ is overwritten, because the value pan below needs the step since the
    // last move.
    const QPoint previous = draggedTo_;
    draggedTo_ = place;
    if (drag_ == Drag::Pan) {
        const Layout layout = LayoutFor(size());
        // The shift is measured from the press and applied to the range held then, so steps do not
        // add up errors. Dragging 50 pixels to the left on a plot 500 wide showing 600000 ms moves
        // the view 60000 ms later.
        const double shift =
            (pressedAt_.x() - place.x()) * (pressedTo_ - pressedFrom_) / layout.plot.width();
        SetTimeRange(pressedFrom_ + shift, pressedTo_ + shift);
        if (pressedLane_ >= 0) {
            auto& fixed = fixedRanges_[static_cast<std::size_t>(pressedLane_)];
            // A fitted lane has no range of its own to move, as it is fitted again on the next
            // paint.
            if (fixed) {
                const QRect& area = layout.lanes[static_cast<std::size_t>(pressedLane_)];
                const double perPixel = (fixed->high - fixed->low) / area.height();
                // This goes by the step since the last move, since the range is changed in place.
                // Moving down raises the range, and so the curve follows the pointer down.
                const double moved = (place.y() - previous.y()) * perPixel;
                fixed->low += moved;
                fixed->high += moved;
            }
        }
    }
    PointAt(place);
    update();
}

void PlotView::mouseReleaseEvent(QMouseEvent*) {
    // The release of any button ends the drag. A pan has done its work in the move events, so only
    // a rectangle has more to do.
    const Drag finished = std::exchange(drag_, Drag::None);
    setCursor(Qt::CrossCursor);
    if (finished != Drag::Zoom) return;
    const QRect drawn = QRect(pressedAt_, draggedTo_).normalized();
    const Layout layout = LayoutFor(size());
    if (pressedLane_ >= 0 && drawn.height() >= kSmallestDrag) {
        // The lane keeps the values the rectangle spans, as drawn before the time zoom.
        const std::size_t lane = static_cast<std::size_t>(pressedLane_);
        const QRect& area = layout.lanes[lane];
        // Has to be read before SetTimeRange below, because a fitted range depends on the visible
        // time.
        const ValueRange range = LaneRange(lane);
        const auto valueAt = [&](int y) {
            // The rectangle may reach beyond the lane it began in; what lies outside counts as the
            // lane's edge.
            const int inside = std::clamp(y, area.top(), area.bottom());
            return range.low + (area.bottom() - inside) * (range.high - range.low) / area.height();
        };
        // A press on the lane's lowest row dragged downwards gives the same value for both ends;
        // the lane then keeps its range instead of getting one of no height.
        if (valueAt(drawn.top()) > valueAt(drawn.bottom()))
            fixedRanges_[lane] = ValueRange{valueAt(drawn.bottom()), valueAt(drawn.top())};
    }
    // Width and height are judged apart: a wide, flat rectangle zooms the time alone, a tall,
    // narrow one the values alone.
    if (drawn.width() >= kSmallestDrag)
        SetTimeRange(TimeAt(drawn.left(), layout.plot), TimeAt(drawn.right(), layout.plot));
    update();
}

// Qt's default would handle the second press as an ordinary one and begin a drag.
void PlotView::mouseDoubleClickEvent(QMouseEvent*) {
    ShowWholeRange();
}

void PlotView::leaveEvent(QEvent*) {
    ForgetPointer();
}

void PlotView::ForgetPointer() {
    pointedRecord_.reset();
    pointedLane_ = -1;
    // An empty text clears whatever shows the pointer's record.
    emit PointerText({});
    update();
}

// Marks the record nearest in time to `place` in the lane under it and reports it.
void PlotView::PointAt(QPoint place) {
    const int lane = LaneAt(place);
    const std::vector<qint64>& times = series_.times;
    if (lane < 0 || times.empty()) {
        // Asking for the lane first sends the empty text once on leaving the lanes, not on every
        // move over the margins.
        if (pointedLane_ >= 0) ForgetPointer();
        return;
    }
    const double time = TimeAt(place.x(), LayoutFor(size()).plot);
    auto next = std::lower_bound(times.begin(), times.end(), time,
                                 [](qint64 t, double x) { return t < x; });
    // The search finds the first record at or after the time and needs the times in ascending
    // order. With records at 1000 and 2000, 1400 goes back to 1000 and a tie at 1500 stays with
    // 2000. Past the last record the step back is always possible, since the list is not empty
    // here.
    if (next == times.end() ||
        (next != times.begin() &&
         time - static_cast<double>(*std::prev(next)) < static_cast<double>(*next) - time)) {
        --next;
    }
    const std::size_t record = static_cast<std::size_t>(next - times.begin());
    pointedRecord_ = record;
    pointedLane_ = lane;
    const PlotChannel& channel = series_.channels[static_cast<std::size_t>(lane)];
    emit PointerText(QStringLiteral("%1   %2: %3 (%4)")
                         .arg(TimeText(times[record]), ChannelName(channel),
                              ValueText(channel.values[record], channel.converted),
                              ValueTitle(channel)));
    update();
}

}  // namespace vkm
