#include "cli/TerminalOperator.h"

#include "cli/TrimBlanks.h"

bool TerminalOperator::AskYesNo(const std::string& text) {
    if (confirmNext_) {
        // The shell's own decision (an abort it starts): nothing to ask.
        confirmNext_ = false;
        return true;
    }
    const bool answer = yes_;
    if (!answer) ++declined_;
    Print(TrimBlanks(text) + (answer ? " Yes" : " No (answer Yes with --yes)"));
    return answer;
}

void TerminalOperator::ShowInfo(const std::string& text) {
    infos_.push_back(text);
    Print(TrimBlanks(text));
}

FileDialogAnswer TerminalOperator::ChooseFile(const FileDialogRequest&) {
    FileDialogAnswer answer;
    answer.Cancelled = fileAnswer_.empty();
    answer.Name = fileAnswer_;
    // The first entry of the filter, the data files: a name given without an
    // extension gets ".dat", as in the window's dialog.
    answer.SelectedFilter = 0;
    return answer;
}

void TerminalOperator::Print(const std::string& text) {
    if (beforeMessage_) beforeMessage_();
    std::fprintf(messages_, "%s\n", text.c_str());
    std::fflush(messages_);
}
