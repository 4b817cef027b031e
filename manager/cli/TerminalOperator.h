#pragma once

#include "engine/OperatorInterface.h"

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

// The operator at a terminal, or the script that ran `vemo`: questions are
// answered Yes only when the command line said --yes, messages go to standard
// error, and the file dialogs take the file named on the command line.
class TerminalOperator : public OperatorInterface {
  public:
    TerminalOperator(bool yes, std::FILE* messages) : yes_(yes), messages_(messages) {}

    bool AskYesNo(const std::string& text) override;
    void ShowInfo(const std::string& text) override;
    FileDialogAnswer ChooseFile(const FileDialogRequest& request) override;

    // The file the next file dialog chooses; "" cancels it.
    void SetFileAnswer(std::string name) { fileAnswer_ = std::move(name); }
    // The shell itself confirms the next question (the abort it starts when
    // a register stays silent or Ctrl-C is pressed).
    void SetConfirmNext(bool confirm) { confirmNext_ = confirm; }

    // Questions answered No so far.
    int Declined() const { return declined_; }
    // What the station told, in order.
    const std::vector<std::string>& Infos() const { return infos_; }

    // Called before a message is printed, so that a progress line on the
    // same terminal can make room.
    void SetBeforeMessage(std::function<void()> hook) { beforeMessage_ = std::move(hook); }

  private:
    void Print(const std::string& text);

    bool yes_;
    std::FILE* messages_;
    std::string fileAnswer_;
    bool confirmNext_ = false;
    int declined_ = 0;
    std::vector<std::string> infos_;
    std::function<void()> beforeMessage_;
};
