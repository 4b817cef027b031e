#pragma once

#include "common/FileError.h"

#include <optional>
#include <string>

class CaptionTable;
class OperatorInterface;
struct EcrConfigImage;
struct StartupDefaults;

// "Load Conf File" and "Save Conf File". Each comes twice: as the menu's
// workflow, which asks the operator (the questions, the file dialog) and
// shows what went wrong, and as the work on a file already chosen, which
// asks nothing and gives what went wrong. The workflow ends in the work, so
// the window and the command line load and save alike.
class ConfigFileCommands {
  public:
    ConfigFileCommands(EcrConfigImage& image, StartupDefaults& defaults,
                       const CaptionTable& captions, OperatorInterface& ui);

    // True when a file was loaded. Every failure is shown to the operator,
    // with the file name and the line where the file went wrong.
    bool LoadConfigFile();
    // True when the data file was written (the inventory file may still have
    // failed; that too is shown).
    bool SaveConfigFile();

    // The file becomes the current one and its folder configDir, as a file
    // chosen in the dialog does, even when it then cannot be read or written.
    std::optional<FileError> LoadConfigFile(const std::string& path);
    // Replaces an existing file without asking.
    std::optional<FileError> SaveConfigFile(const std::string& path);

    // Full name of the data file last loaded or saved; "" at start.
    const std::string& currentConfigFile() const { return currentConfigFile_; }

  private:
    void TakeFileName(const std::string& name);

    EcrConfigImage& image_;
    StartupDefaults& defaults_;
    const CaptionTable& captions_;
    OperatorInterface& ui_;
    std::string currentConfigFile_;
};

// The operator's words for a load that failed: the name and " NOT EXISTING ! "
// for a file that would not open, otherwise the file, the line and the fault.
std::string LoadFailureText(const FileError& error, const CaptionTable& captions);

// An error of SaveConfigFile(path) that came after the data file was written
// (its inventory file failed): the data is saved all the same.
bool DataFileWritten(const std::optional<FileError>& saveError, const std::string& path);
