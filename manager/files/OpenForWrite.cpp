#include "files/OpenForWrite.h"

#include "engine/OperatorInterface.h"

#include <fcntl.h>
#include <unistd.h>

namespace {

bool CanOpenForReading(const std::string& name) {
    int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

} // namespace

OpenForWriteResult OpenForWrite(const std::string& name, OperatorInterface& ui) {
    OpenForWriteResult result;
    if (name.empty()) return result;
    if (CanOpenForReading(name) && !ui.AskYesNo("Overwrite " + name + " ?")) return result;
    auto file = std::make_unique<AtomicFileWriter>(name);
    if (auto error = file->Open()) {
        result.Error = error;
        return result;
    }
    result.File = std::move(file);
    return result;
}
