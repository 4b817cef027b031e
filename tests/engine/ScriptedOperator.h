#pragma once

#include "engine/OperatorInterface.h"

#include <deque>
#include <string>
#include <vector>

// Answers the station's questions from a script and keeps what it was told.
// A question with no answer left gets No.
class ScriptedOperator : public OperatorInterface {
public:
    bool AskYesNo(const std::string& text) override {
        questions.push_back(text);
        if (answers.empty())
            return false;
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void ShowInfo(const std::string& text) override { infos.push_back(text); }
    FileDialogAnswer ChooseFile(const FileDialogRequest&) override { return FileDialogAnswer{}; }

    std::deque<bool> answers;
    std::vector<std::string> questions;
    std::vector<std::string> infos;
};
