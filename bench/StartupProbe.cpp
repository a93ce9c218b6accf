// Starts the program as main does, on a fresh program folder, and quits at the
// main window's first paint. Prints the wall-clock moment of that paint (ns since
// the epoch) and the peak resident memory (KiB); bench/startup.sh turns these into
// start-up times measured from before the process was launched.
#include <sys/resource.h>

#include <QApplication>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>

#include "app/MainForm.h"
#include "app/Program.h"
#include "core/TableReports.h"
#include "data/RegisterForm.h"
#include "ui/DialogMessages.h"

namespace {

class FirstPaint : public QObject {
  public:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && !seen_) {
            seen_ = true;
            const auto now = std::chrono::system_clock::now().time_since_epoch();
            std::printf("first_paint_ns %lld\n",
                        static_cast<long long>(
                            std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        }
        return false;
    }

  private:
    bool seen_ = false;
};

}  // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QTemporaryDir programDir;
    vkm::DialogMessages messages;
    vkm::ShowTableReportsIn(messages);
    auto program = std::make_unique<vkm::Program>(messages);
    int status = 0;
    {
        vkm::TForm1 form1(*program, programDir.path() + QLatin1Char('/'));
        messages.SetMainWindow(&form1);
        vkm::TForm2 form2(program->settings, program->messages, program->now, &form1);
        form1.SetRegisterWindow(&form2);
        FirstPaint firstPaint;
        form1.installEventFilter(&firstPaint);
        form1.show();
        status = application.exec();
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak_rss_kib %ld\n", usage.ru_maxrss);
    return status;
}
