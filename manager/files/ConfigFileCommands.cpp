#include "files/ConfigFileCommands.h"

#include "engine/OperatorInterface.h"
#include "files/AtomicFileWriter.h"
#include "files/CaptionTable.h"
#include "files/ChooseFile.h"
#include "files/DataFileReader.h"
#include "files/DataFileWriter.h"
#include "files/InventoryFile.h"
#include "files/OpenForWrite.h"
#include "files/StartupDefaults.h"
#include "image/EcrConfigImage.h"

namespace {
constexpr const char* DataPattern = "*.dat";
}

ConfigFileCommands::ConfigFileCommands(EcrConfigImage& image, StartupDefaults& defaults,
                                       const CaptionTable& captions, OperatorInterface& ui)
    : image_(image), defaults_(defaults), captions_(captions), ui_(ui) {}

void ConfigFileCommands::TakeFileName(const std::string& name) {
    currentConfigFile_ = name;
    const std::string directory = DirectoryOf(name);
    if (!directory.empty()) defaults_.configDir = directory;
}

bool ConfigFileCommands::LoadConfigFile() {
    if ((image_.Modified || image_.StockPresent) && !ui_.AskYesNo(captions_.Caption(13)))
        return false;
    const std::string name = ChooseFile(ui_, captions_, defaults_.configDir, "", DataPattern, "o");
    if (name.empty()) return false;
    TakeFileName(name);
    const DataFileLoad load = ReadDataFile(name, image_);
    switch (load.Result) {
    case DataFileLoad::Outcome::Loaded:
        return true;
    case DataFileLoad::Outcome::CannotOpen:
        ui_.ShowInfo(name + " " + captions_.Caption(14));
        return false;
    case DataFileLoad::Outcome::Failed:
        ui_.ShowInfo(load.Error.Describe());
        return false;
    }
    return false;
}

bool ConfigFileCommands::SaveConfigFile() {
    if (currentConfigFile_.empty()) currentConfigFile_ = DataPattern;
    const std::string name =
        ChooseFile(ui_, captions_, defaults_.configDir, currentConfigFile_, DataPattern, "s");
    if (name.empty()) return false;
    TakeFileName(name);
    OpenForWriteResult opened = OpenForWrite(name, ui_);
    if (opened.Error) {
        ui_.ShowInfo(opened.Error->Describe());
        return false;
    }
    if (!opened.File) return false;
    opened.File->Write(FormatDataFile(image_));
    if (auto error = opened.File->Commit()) {
        ui_.ShowInfo(error->Describe());
        return false;
    }
    image_.Modified = false;
    if (image_.StockPresent) {
        if (auto error = WriteFileWhole(InventoryFileName(name), FormatInventoryFile(image_))) {
            ui_.ShowInfo(error->Describe());
            return true;
        }
    }
    image_.StockPresent = false;
    return true;
}
