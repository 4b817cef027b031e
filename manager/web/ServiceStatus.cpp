/*
 * Reads a systemd unit's ActiveState and StatusText over the system bus, opening a connection for
 * each call and closing it before returning.
 */
#include "web/ServiceStatus.h"

#include <systemd/sd-bus.h>

#include <cstdlib>

namespace {

std::optional<std::string> Property(sd_bus* bus, const std::string& object, const char* interface,
                                    const char* name) {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    char* value = nullptr;
    const int got = sd_bus_get_property_string(bus, "org.freedesktop.systemd1", object.c_str(),
                                               interface, name, &error, &value);
    // The error is freed on every path; the string systemd returns is malloc'd, so it is copied
    // and then released with free.
    sd_bus_error_free(&error);
    if (got < 0 || !value) return std::nullopt;
    std::string text = value;
    std::free(value);
    return text;
}

} // namespace

std::optional<ServiceState> ReadServiceState(const char* unit) {
    sd_bus* bus = nullptr;
    if (sd_bus_open_system(&bus) < 0) return std::nullopt;
    char* object = nullptr;
    std::optional<ServiceState> state;
    if (sd_bus_path_encode("/org/freedesktop/systemd1/unit", unit, &object) >= 0) {
        auto active = Property(bus, object, "org.freedesktop.systemd1.Unit", "ActiveState");
        auto status = Property(bus, object, "org.freedesktop.systemd1.Service", "StatusText");
        // Only ActiveState decides whether there is an answer; a missing StatusText becomes empty.
        if (active) state = ServiceState{*active, status.value_or("")};
        std::free(object);
    }
    sd_bus_flush_close_unref(bus);
    return state;
}
