/*
 * Carries out loading and saving of the configuration data file. The parameterless forms ask the
 * operator, run the file dialog and show failures, then call the path forms. The path forms make
 * the file current, move configDir to its folder, read or write the image, and record in the audit
 * trail each load that succeeded and each save whose data file was written.
 */
#include "files/ConfigFileCommands.h"

#include "audit/AuditTrail.h"
#include "common/CaptionTable.h"
#include "common/OperatorInterface.h"
#include "files/ChooseFile.h"
#include "files/DataFileReader.h"
#include "files/DataFileWriter.h"
#include "files/OpenForWrite.h"
#include "files/StartupDefaults.h"
#include "image/EcrConfigImage.h"

namespace {
constexpr const char* DataPattern = "*.dat";
// Caption indexes: the question before replacing the image, and the text for a file that would not
// open.
constexpr int OverwriteMemory = 13;
constexpr int NotExisting = 14;
} // namespace

ConfigFileCommands::ConfigFileCommands(EcrConfigImage& image, StartupDefaults& defaults,
                                       const CaptionTable& captions, OperatorInterface& ui)
    : image_(image), defaults_(defaults), captions_(captions), ui_(ui) {}

void ConfigFileCommands::TakeFileName(const std::string& name) {
    currentConfigFile_ = name;
    const std::string directory = DirectoryOf(name);
    if (!directory.empty()) defaults_.configDir = directory;
}

bool ConfigFileCommands::LoadConfigFile() {
    // The question is asked only when the image is marked Modified or holds stock; a No ends the
    // load before the dialog opens.
    if ((image_.Modified || image_.StockPresent) &&
        !ui_.AskYesNo(captions_.Caption(OverwriteMemory)))
        return false;
    const std::string name = ChooseFile(ui_, captions_, defaults_.configDir, "", DataPattern, "o");
    // An empty name means the dialog was cancelled.
    if (name.empty()) return false;
    if (auto error = LoadConfigFile(name)) {
        ui_.ShowInfo(LoadFailureText(*error, captions_));
        return false;
    }
    return true;
}

bool ConfigFileCommands::SaveConfigFile() {
    // With no file yet, "*.dat" is proposed as the name.
    if (currentConfigFile_.empty()) currentConfigFile_ = DataPattern;
    const std::string name =
        ChooseFile(ui_, captions_, defaults_.configDir, currentConfigFile_, DataPattern, "s");
    if (name.empty()) return false;
    // The name is taken before the question: a No keeps it as the proposal.
    TakeFileName(name);
    if (!ConfirmOverwrite(name, ui_)) return false;
    const auto error = SaveConfigFile(name);
    if (error) ui_.ShowInfo(error->Describe());
    // True also when only a file other than the data file failed.
    return DataFileWritten(error, name);
}

std::optional<FileError> ConfigFileCommands::LoadConfigFile(const std::string& path) {
    TakeFileName(path);
    auto error = ReadDataFile(path, image_);
    // A load that fails leaves the image as it was: nothing to record.
    if (!error) Audit::Record(AuditAction::LoadConfFile, "", path);
    return error;
}

std::optional<FileError> ConfigFileCommands::SaveConfigFile(const std::string& path) {
    TakeFileName(path);
    auto error = WriteDataFile(path, image_);
    // A save is recorded once the data file stands, and the entry names any failure of the
    // inventory file.
    if (DataFileWritten(error, path))
        Audit::Record(AuditAction::SaveConfFile, "",
                      error ? path + " (inventory file not written: " + error->Describe() + ")"
                            : path);
    return error;
}

std::string LoadFailureText(const FileError& error, const CaptionTable& captions) {
    // NotOpened gives the name followed by the not-existing caption; any other fault uses the
    // error's own description.
    if (error.NotOpened) return error.File + " " + captions.Caption(NotExisting);
    return error.Describe();
}

bool DataFileWritten(const std::optional<FileError>& saveError, const std::string& path) {
    // No error gives true; an error naming the data file gives false; an error naming any other
    // file gives true.
    return !saveError || saveError->File != path;
}
