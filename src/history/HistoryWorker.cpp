#include "history/HistoryWorker.h"

#include "history/HistoryOpening.h"

namespace vkm {
namespace {

// What the opening of the history tells, kept for the owner's thread: no box may be
// shown from the worker's thread.
class CollectedMessages : public Messages {
  public:
    void Info(const QString& text) override { texts << text; }
    bool Confirm(const QString&) override { return false; }
    QString AskSaveFile(const SaveFileRequest&) override { return {}; }
    void Error(const QString& text) override { texts << text; }
    void Warning(const QString& text) override { texts << text; }

    QStringList texts;
};

}  // namespace

HistoryWorker::HistoryWorker(HistoryTarget target, QString archiveFolder)
    : target_(std::move(target)), archiveFolder_(std::move(archiveFolder)), inThread_(new QObject) {
    inThread_->moveToThread(&thread_);
    thread_.start();
}

HistoryWorker::~HistoryWorker() {
    Retire();
    thread_.wait();
    delete inThread_;
}

void HistoryWorker::Retire() {
    if (!thread_.isRunning() || thread_.isInterruptionRequested()) return;
    thread_.requestInterruption();
    // Queued after every job posted, so it runs last; the connection goes with the thread
    // that made it.
    QMetaObject::invokeMethod(inThread_, [this] {
        store_.reset();
        thread_.quit();
    });
}

void HistoryWorker::Post(Job job) {
    if (thread_.isInterruptionRequested()) return;
    ++pending_;
    QMetaObject::invokeMethod(inThread_, [this, job = std::move(job)] {
        Reply reply = job(Opened());
        QMetaObject::invokeMethod(&replyTo_, [this, reply = std::move(reply)] {
            --pending_;
            if (reply) reply();
        });
    });
}

WorkerHistory& HistoryWorker::Opened() {
    history_.notes.clear();
    if (store_) return history_;
    CollectedMessages told;
    store_ = OpenHistory(target_, archiveFolder_, told);
    history_.store = store_.get();
    history_.openError = store_ ? QString() : told.texts.join(u'\n');
    if (store_) history_.notes = told.texts;
    return history_;
}

}  // namespace vkm
