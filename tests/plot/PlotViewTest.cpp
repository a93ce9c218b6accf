// The plot drawn offscreen: a picture of the right size with both channels in it, zoom,
// pan and the way back, the value under the pointer, the PNG file, and "Graf" on the main
// window.
#include <gtest/gtest.h>

#include <QFile>
#include <QMenuBar>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <memory>

#include "app/MainForm.h"
#include "app/Program.h"
#include "data/RecordStamps.h"
#include "plot/PlotForm.h"
#include "support/QStringPrinting.h"
#include "support/RecordingMessages.h"

namespace vkm {
namespace {

constexpr qint64 kHour = 3'600'000;

// Two channels, one record an hour for a day: channel 1 climbs, channel 2 falls.
PlotSeries DaySeries() {
    PlotSeries series;
    const qint64 start = QDateTime(QDate(2024, 3, 7), QTime(0, 0)).toMSecsSinceEpoch();
    series.channels = {{1, true, {}}, {2, false, {}}};
    for (int hour = 0; hour < 24; ++hour) {
        series.times.push_back(start + hour * kHour);
        series.channels[0].values.push_back(240.0 + hour * 0.5);
        series.channels[1].values.push_back(4000.0 - hour * 100);
    }
    return series;
}

// Pixels close to `colour` in `image`.
int PixelsLike(const QImage& image, const QColor& colour) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (std::abs(pixel.red() - colour.red()) + std::abs(pixel.green() - colour.green()) +
                    std::abs(pixel.blue() - colour.blue()) <
                40) {
                ++count;
            }
        }
    }
    return count;
}

class PlotViewTest : public ::testing::Test {
  protected:
    PlotViewTest() : form(messages) {
        form.resize(800, 500);
        form.ShowSeries(DaySeries());
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
    }

    PlotView& View() { return *form.View; }
    double Span() { return View().To() - View().From(); }
    // A point inside lane `lane` (0 or 1), `fraction` of the way across.
    QPoint InLane(int lane, double fraction) {
        const int left = 84, right = View().width() - 16;
        const int x = left + static_cast<int>(fraction * (right - left));
        return {x, lane == 0 ? View().height() / 4 : View().height() * 3 / 5};
    }
    void Wheel(QPoint place, int angle) {
        QWheelEvent wheel(place, View().mapToGlobal(place), {}, {0, angle}, Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&View(), &wheel);
    }

    test::RecordingMessages messages;
    PlotForm form;
};

TEST_F(PlotViewTest, RendersAPictureOfTheAskedSizeWithEveryChannelInItsColour) {
    const QImage image = View().Render(QSize(640, 400));
    EXPECT_EQ(image.size(), QSize(640, 400));
    EXPECT_GT(PixelsLike(image, QColor(31, 119, 180)), 200);  // channel 1
    EXPECT_GT(PixelsLike(image, QColor(214, 39, 40)), 200);   // channel 2
    EXPECT_GT(PixelsLike(image, Qt::black), 200);             // marks and texts

    form.ShowSeries({});  // nothing downloaded: a picture all the same
    EXPECT_EQ(View().Render(QSize(300, 200)).size(), QSize(300, 200));

    // Sixteen channels in a small window: every lane keeps a few pixels.
    PlotSeries many = DaySeries();
    for (int channel = 3; channel <= 16; ++channel)
        many.channels.push_back({channel, false, many.channels[1].values});
    form.ShowSeries(many);
    const QImage crowded = View().Render(QSize(320, 200));
    EXPECT_GT(PixelsLike(crowded, QColor(214, 39, 40)), 20);
}

TEST_F(PlotViewTest, WheelZoomsAroundThePointerDragPansAndDoubleClickShowsAll) {
    const double wholeFrom = View().From(), wholeSpan = Span();
    EXPECT_EQ(wholeSpan, 23.0 * kHour);

    const QPoint middle = InLane(0, 0.5);
    const double pointed = View().From() + 0.5 * Span();
    Wheel(middle, 240);  // two notches in
    EXPECT_NEAR(Span(), wholeSpan * 0.85 * 0.85, 1.0);
    // The time under the pointer stays, to the width of a pixel.
    EXPECT_NEAR(View().From() + 0.5 * Span(), pointed, wholeSpan / 500);

    const double from = View().From();
    QTest::mousePress(&View(), Qt::LeftButton, {}, middle);
    QTest::mouseMove(&View(), middle + QPoint(-100, 0));
    QTest::mouseRelease(&View(), Qt::LeftButton, {}, middle + QPoint(-100, 0));
    EXPECT_GT(View().From(), from);  // dragged left: later times come in
    EXPECT_NEAR(Span(), wholeSpan * 0.85 * 0.85, 1.0);

    Wheel(middle, -120 * 20);  // far out: never beyond the whole range
    EXPECT_EQ(View().From(), wholeFrom);
    EXPECT_EQ(Span(), wholeSpan);

    Wheel(middle, 120 * 40);  // far in: still a few records wide
    EXPECT_EQ(Span(), 4.0 * kHour);

    QTest::mouseDClick(&View(), Qt::LeftButton, {}, middle);
    EXPECT_EQ(View().From(), wholeFrom);
    EXPECT_EQ(Span(), wholeSpan);
}

TEST_F(PlotViewTest, ARectangleZoomsIntoItsTimesAndTheButtonShowsAllAgain) {
    const double wholeFrom = View().From(), wholeSpan = Span();
    for (const bool withControl : {false, true}) {
        SCOPED_TRACE(withControl ? "Ctrl and left button" : "right button");
        const Qt::MouseButton button = withControl ? Qt::LeftButton : Qt::RightButton;
        const Qt::KeyboardModifiers keys = withControl ? Qt::ControlModifier : Qt::NoModifier;
        QTest::mousePress(&View(), button, keys, InLane(1, 0.25));
        QTest::mouseMove(&View(), InLane(1, 0.75));
        QTest::mouseRelease(&View(), button, keys, InLane(1, 0.75));
        EXPECT_NEAR(View().From(), wholeFrom + 0.25 * wholeSpan, wholeSpan / 500);
        EXPECT_NEAR(Span(), 0.5 * wholeSpan, wholeSpan / 500);

        QTest::mouseClick(form.WholeRangeButton, Qt::LeftButton);
        EXPECT_EQ(View().From(), wholeFrom);
        EXPECT_EQ(Span(), wholeSpan);
    }
}

TEST_F(PlotViewTest, ThePointerShowsTheValueOfItsLaneWithItsTime) {
    const struct {
        int lane;
        double fraction;
        const char* text;
    } cases[] = {
        {0, 0.0, "7.3.2024 00:00:00   Kanál 1: 240.000 (převedená hodnota)"},
        {0, 10.2 / 23, "7.3.2024 10:00:00   Kanál 1: 245.000 (převedená hodnota)"},
        {1, 1.0, "7.3.2024 23:00:00   Kanál 2: 1700 (surová hodnota (0–4095))"},
    };
    for (const auto& c : cases) {
        QTest::mouseMove(&View(), InLane(c.lane, c.fraction));
        EXPECT_EQ(form.PointerLabel->text(), QString::fromUtf8(c.text));
    }
    QTest::mouseMove(&View(), QPoint(5, 5));  // over no lane
    EXPECT_EQ(form.PointerLabel->text(), QString());
}

// A click on either button leaves the keyboard with the plot.
TEST_F(PlotViewTest, KeysReachThePlotAfterAClickOnAButton) {
    for (QPushButton* button : {form.WholeRangeButton, form.SavePngButton}) {
        SCOPED_TRACE(button->text().toStdString());
        View().setFocus();
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(form.focusWidget(), &View());
    }
}

TEST_F(PlotViewTest, SavesThePlotAsAPngPicture) {
    QTemporaryDir dir;
    messages.saveAnswers.push_back(dir.filePath(QStringLiteral("graf")));
    QTest::mouseClick(form.SavePngButton, Qt::LeftButton);
    ASSERT_EQ(messages.saveRequests.size(), 1u);
    EXPECT_EQ(messages.saveRequests[0].filter, QStringLiteral("Obrázek PNG (*.png)"));
    EXPECT_TRUE(messages.errors.isEmpty());
    QImage saved(dir.filePath(QStringLiteral("graf.png")), "PNG");
    EXPECT_EQ(saved.size(), View().size());
    EXPECT_GT(PixelsLike(saved, QColor(214, 39, 40)), 100);
}

// "Graf" on the main window: converted values only while a site with usable constants is
// chosen, raw counts otherwise; a word instead of an empty window when nothing is there.
// The plot opens beside the main window on the side with more room, narrowed to that room,
// and never off the screen.
TEST_F(PlotViewTest, PlacedBesideTheMainWindowOnItsScreen) {
    const QRect screen = form.screen()->availableGeometry();
    ASSERT_GE(screen.width(), 800);
    const struct {
        const char* name;
        QRect main;
        QRect plot;
    } cases[] = {
        {"room on the right",
         {screen.left(), screen.top(), 300, 300},
         {screen.left() + 300, screen.top(), screen.width() - 300, 560}},
        {"room on the left",
         {screen.right() - 299, screen.top() + 10, 300, 300},
         {screen.left(), screen.top() + 10, screen.width() - 300, 560}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget main;
        main.setGeometry(c.main);
        PlotForm plot(messages);
        plot.PlaceBeside(main);
        EXPECT_EQ(plot.geometry(), c.plot);
    }
}

TEST(PlotWindowTest, GrafShowsTheDownloadAsTheTableWouldHoldIt) {
    QTemporaryDir dir;
    QFile settings(dir.filePath(QStringLiteral("VKM.set")));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write("/dev/vkm-test-no-such-port\r\n1\r\n");
    settings.close();
    test::RecordingMessages messages;
    Program program{messages};
    TForm1 form(program, dir.path() + u'/');

    form.Graf1->trigger();
    EXPECT_EQ(messages.infos, QStringList{QStringLiteral("Nejsou data k zobrazení.")});
    EXPECT_EQ(form.findChild<PlotForm*>(), nullptr);

    auto made = std::make_shared<DownloadStore>();
    DownloadStore& store = *made;
    store.ReadingCount = 4;
    store.DataChannelCount = 2;
    for (int k = 1; k <= 4; ++k) store.LowBytes[k] = static_cast<std::uint8_t>(10 * k);
    store.IntervalSeconds = 600;
    TakeReference(store, QDateTime(QDate(2024, 3, 7), QTime(9, 5)));
    program.download.Replace(made);
    program.conversion.ChannelGain = {0, 2.0, 5.0};
    program.conversion.ChannelOffset = {0, 100.0, 0.0};
    form.ListBox1->addItems({QStringLiteral("ZDAR - Žďár"), QStringLiteral("BRNO - Brno")});

    const struct {
        int selected;
        std::vector<double> channel1;
    } cases[] = {{-1, {10, 30}}, {1, {105, 115}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selected);
        form.ListBox1->setCurrentRow(c.selected);
        form.Graf1->trigger();
        auto* plot = form.findChild<PlotForm*>();
        ASSERT_NE(plot, nullptr);
        EXPECT_TRUE(plot->isVisible());
        EXPECT_EQ(plot->windowTitle(), QStringLiteral("Graf"));
        const PlotSeries& series = plot->View->Series();
        EXPECT_EQ(
            series.times,
            (std::vector<qint64>{QDateTime(QDate(2024, 3, 7), QTime(8, 50)).toMSecsSinceEpoch(),
                                 QDateTime(QDate(2024, 3, 7), QTime(9, 0)).toMSecsSinceEpoch()}));
        ASSERT_EQ(series.channels.size(), 2u);
        EXPECT_EQ(series.channels[0].values, c.channel1);
        EXPECT_EQ(series.channels[0].converted, c.selected >= 0);
    }
}

}  // namespace
}  // namespace vkm
