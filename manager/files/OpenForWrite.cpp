/*
 * Guards writing over an existing file. It asks the operator before replacing anything that can be
 * opened, then returns either an opened AtomicFileWriter or the error from opening it.
 */
#include "files/OpenForWrite.h"

#include "common/OperatorInterface.h"

#include <fcntl.h>
#include <unistd.h>

namespace {

bool CanOpenForReading(const std::string& name) {
    // Only whether the open succeeds matters, and the descriptor is closed at once. A file that
    // exists but cannot be read counts as absent, so no question is asked.
    int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

} // namespace

bool ConfirmOverwrite(const std::string& name, OperatorInterface& ui) {
    return !CanOpenForReading(name) || ui.AskYesNo("Overwrite " + name + " ?");
}

OpenForWriteResult OpenForWrite(const std::string& name, OperatorInterface& ui) {
    OpenForWriteResult result;
    // An empty name or a No answer returns both fields empty; the caller tells this apart from a
    // failure because Error is unset.
    if (name.empty() || !ConfirmOverwrite(name, ui)) return result;
    auto file = std::make_unique<AtomicFileWriter>(name);
    if (auto error = file->Open()) {
        result.Error = error;
        return result;
    }
    result.File = std::move(file);
    return result;
}
