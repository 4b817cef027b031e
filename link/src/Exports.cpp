// The exports: one library-wide channel table over the POSIX layer.
#include "VemoInterf.h"

#include "Capture.h"
#include "Link.h"
#include "port_posix.h"

#include <cstdio>
#include <cstdlib>

namespace {

vemo::link::Capture& TheCapture() {
    static vemo::link::Capture capture;
    return capture;
}

// With VEMO_CAPTURE naming a file when the library is first used (the first
// EcrOpen), every byte of every channel goes to that file as well.
const vemo::link::PortOps& ChosenOps() {
    const char* path = std::getenv("VEMO_CAPTURE");
    if (path == nullptr || *path == '\0') return vemo::link::PosixPortOps();
    if (TheCapture().Start(vemo::link::PosixPortOps(), path)) return TheCapture().Ops();
    std::fprintf(stderr, "VemoInterf: cannot write the capture file %s; the link runs without it\n",
                 path);
    return vemo::link::PosixPortOps();
}

vemo::link::Link& TheLink() {
    static vemo::link::Link link(ChosenOps());
    return link;
}

} // namespace

extern "C" {

int32_t EcrOpen(const char* portName, int32_t* channel, int32_t lineConfig) {
    vemo::link::Link& link = TheLink();
    int32_t result = link.Open(portName, channel, lineConfig);
    if (result > 0 && TheCapture().Active())
        TheCapture().NameChannel(link.Channel(result).handle, result, portName);
    return result;
}

int32_t EcrRead(int32_t* flags, int32_t* channel, int32_t* length, char* buffer) {
    return TheLink().Read(flags, channel, length, buffer);
}

int32_t EcrWrite(int32_t* result, int32_t* channel, int32_t length, const char* data) {
    return TheLink().Write(result, channel, length, data);
}

int32_t EcrClose(int32_t channel) {
    return TheLink().Close(channel);
}

int32_t EcrQueue(int32_t* channel, int32_t withdraw, int32_t* waiting, int32_t* sent,
                 int32_t* taken, int32_t* dropped) {
    return TheLink().Queue(channel, withdraw, waiting, sent, taken, dropped);
}

} // extern "C"
