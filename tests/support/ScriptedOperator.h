#pragma once

#include "common/OperatorInterface.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

// Answers the station's questions from a script and keeps what it was asked
// and shown, so that a test can check both.
class ScriptedOperator : public OperatorInterface {
  public:
    std::deque<bool> answers; // for AskYesNo, in order; No when none is left
    std::deque<FileDialogAnswer> fileAnswers;

    std::vector<std::string> questions;
    std::vector<std::string> infos;
    std::vector<FileDialogRequest> fileRequests;
    // Called as each box is shown, to look at the window it stands over.
    std::function<void(const std::string&)> onInfo;

    bool AskYesNo(const std::string& text) override {
        questions.push_back(text);
        if (answers.empty()) return false;
        bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void ShowInfo(const std::string& text) override {
        infos.push_back(text);
        if (onInfo) onInfo(text);
    }
    FileDialogAnswer ChooseFile(const FileDialogRequest& request) override {
        fileRequests.push_back(request);
        if (fileAnswers.empty()) return FileDialogAnswer{};
        FileDialogAnswer answer = fileAnswers.front();
        fileAnswers.pop_front();
        return answer;
    }

    void WillChoose(const std::string& name, int filter = 0) {
        fileAnswers.push_back(FileDialogAnswer{false, name, filter});
    }
};
