#pragma once

#include <string>

// What the station asks of a person. The core never opens a window itself:
// the Qt shell answers with message boxes and file dialogs, the tests with
// scripted answers.

enum class FileDialogMode { Open, Save };

struct FileDialogRequest {
    FileDialogMode Mode = FileDialogMode::Open;
    // Entries "name|pattern|name|pattern...", the first one selected.
    std::string Filter;
    std::string InitialDir; // with its trailing separator
    std::string InitialName;
};

struct FileDialogAnswer {
    bool Cancelled = true;
    std::string Name;       // full name as chosen or typed
    int SelectedFilter = 0; // 0 = the first entry of the filter
};

class OperatorInterface {
  public:
    virtual ~OperatorInterface() = default;

    // True for Yes.
    virtual bool AskYesNo(const std::string& text) = 0;
    virtual void ShowInfo(const std::string& text) = 0;
    virtual FileDialogAnswer ChooseFile(const FileDialogRequest& request) = 0;
};
