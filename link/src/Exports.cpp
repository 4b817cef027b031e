// The four exports: one library-wide channel table over the POSIX layer.
#include "VemoInterf.h"

#include "Link.h"
#include "port_posix.h"

namespace {

vemo::link::Link& TheLink() {
    static vemo::link::Link link(vemo::link::PosixPortOps());
    return link;
}

} // namespace

extern "C" {

int32_t EcrOpen(const char* portName, int32_t* channel, int32_t lineConfig) {
    return TheLink().Open(portName, channel, lineConfig);
}

int32_t EcrRead(int32_t* flags, int32_t* channel, int32_t* length, char* buffer) {
    return TheLink().Read(flags, channel, length, buffer);
}

int32_t EcrWrite(int32_t* result, int32_t* channel, int32_t length, const char* data) {
    return TheLink().Write(result, channel, length, data);
}

int32_t EcrClose(int32_t channel) { return TheLink().Close(channel); }

} // extern "C"
