#include "cli/TerminalOperator.h"

#include "cli/TrimBlanks.h"

bool TerminalOperator::AskYesNo(const std::string& text) {
    const bool answer = yes_;
    if (!answer) ++declined_;
    Print(TrimBlanks(text) + (answer ? " Yes" : " No (answer Yes with --yes)"));
    return answer;
}

void TerminalOperator::ShowInfo(const std::string& text) {
    Print(TrimBlanks(text));
}

FileDialogAnswer TerminalOperator::ChooseFile(const FileDialogRequest&) {
    // Nothing reaches a dialog from here; should a command ever ask, it is
    // cancelled rather than answered with a file nobody named.
    return FileDialogAnswer{};
}

void TerminalOperator::Print(const std::string& text) {
    if (beforeMessage_) beforeMessage_();
    std::fprintf(messages_, "%s\n", text.c_str());
    std::fflush(messages_);
}
