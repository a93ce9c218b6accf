#pragma once
// The history's database work off the window's thread: a thread of its own with a
// connection of its own (a Qt SQL connection belongs to the thread that made it), so that a
// slow or silent server never stops the window. Jobs run one after another in the order
// posted; each one's reply runs on the thread that made the worker.
#include <QObject>
#include <QStringList>
#include <QThread>
#include <functional>
#include <memory>

#include "history/HistoryStore.h"

namespace vkm {

// The history as a job finds it on the worker's thread.
struct WorkerHistory {
    HistoryStore* store = nullptr;  // nothing when it cannot be opened
    QString openError;              // why it cannot be opened, in Czech
    QStringList notes;              // what the opening told, as a damaged file moved aside
};

class HistoryWorker {
  public:
    // What a job leaves to do on the owner's thread; may be empty.
    using Reply = std::function<void()>;
    using Job = std::function<Reply(WorkerHistory&)>;

    HistoryWorker(HistoryTarget target, QString archiveFolder);
    // Runs every job posted, then ends the thread: nothing is cut off half-written. Replies
    // not yet delivered are dropped.
    ~HistoryWorker();
    HistoryWorker(const HistoryWorker&) = delete;
    HistoryWorker& operator=(const HistoryWorker&) = delete;

    // Runs `job` after those posted before; the history is opened at first use, and again
    // after it could not be.
    void Post(Job job);
    // Every job posted has run and its reply has been delivered.
    bool Idle() const { return pending_ == 0; }
    // The thread has run every job posted and every reply has been delivered; safe to
    // destroy without waiting or losing a reply.
    bool Finished() const { return thread_.isFinished() && pending_ == 0; }
    // Stops taking jobs and lets the thread end once those posted have run.
    void Retire();

  private:
    WorkerHistory& Opened();

    const HistoryTarget target_;
    const QString archiveFolder_;
    QThread thread_;
    QObject* inThread_;  // lives on thread_: jobs are delivered to it
    QObject replyTo_;    // lives on the owner's thread: replies are delivered to it
    int pending_ = 0;    // touched on the owner's thread only
    // Used on thread_ only.
    std::unique_ptr<HistoryStore> store_;
    WorkerHistory history_;
};

}  // namespace vkm
