#pragma once

#include "common/OperatorInterface.h"

#include <cstdio>
#include <functional>
#include <string>

// The operator at a terminal, or the script that ran `vemo`: questions are
// answered Yes only when the command line said --yes and messages go to
// standard error. There are no file dialogs: the command line names its
// files, and the commands take them as they are.
class TerminalOperator : public OperatorInterface {
  public:
    TerminalOperator(bool yes, std::FILE* messages) : yes_(yes), messages_(messages) {}

    bool AskYesNo(const std::string& text) override;
    void ShowInfo(const std::string& text) override;
    FileDialogAnswer ChooseFile(const FileDialogRequest& request) override;

    // Questions answered No so far.
    int Declined() const { return declined_; }

    // Called before a message is printed, so that a progress line on the
    // same terminal can make room.
    void SetBeforeMessage(std::function<void()> hook) { beforeMessage_ = std::move(hook); }

  private:
    void Print(const std::string& text);

    bool yes_;
    std::FILE* messages_;
    int declined_ = 0;
    std::function<void()> beforeMessage_;
};
