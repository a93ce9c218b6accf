#pragma once
// Records every box the program would show; confirmations and save dialogs
// answer from queues the test fills.
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>

#include "core/Messages.h"

namespace vkm::test {

class RecordingMessages : public Messages {
  public:
    void Info(const QString& text) override {
        if (beforeInfo) beforeInfo();
        infos << text;
    }
    bool Confirm(const QString& text) override {
        confirms << text;
        if (confirmAnswers.empty()) return false;
        const bool answer = confirmAnswers.front();
        confirmAnswers.pop_front();
        return answer;
    }
    QString AskSaveFile(const SaveFileRequest& request) override {
        saveRequests.push_back(request);
        if (saveAnswers.empty()) return {};
        QString answer = saveAnswers.front();
        saveAnswers.pop_front();
        return answer;
    }
    QString AskOpenFile(const QString& filter, const QString& folder) override {
        openFilters << filter;
        openFolders << folder;
        if (openAnswers.empty()) return {};
        QString answer = openAnswers.front();
        openAnswers.pop_front();
        return answer;
    }
    void Error(const QString& text) override { errors << text; }
    void Warning(const QString& text) override { warnings << text; }

    QStringList infos, confirms, errors, warnings, openFilters, openFolders;
    std::deque<SaveFileRequest> saveRequests;
    std::deque<bool> confirmAnswers;   // answers for Confirm, Yes = true; No when empty
    std::deque<QString> saveAnswers;   // answers for AskSaveFile; cancelled when empty
    std::deque<QString> openAnswers;   // answers for AskOpenFile; cancelled when empty
    std::function<void()> beforeInfo;  // runs as an information box would appear
};

}  // namespace vkm::test
