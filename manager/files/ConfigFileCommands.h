#pragma once

#include <string>

class CaptionTable;
class OperatorInterface;
struct EcrConfigImage;
struct StartupDefaults;

// "Load Conf File" and "Save Conf File": the questions, the file choice and
// the messages around reading and writing a data file.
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
