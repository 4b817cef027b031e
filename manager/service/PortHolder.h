#pragma once

#include <string>
#include <sys/types.h>

// Who holds a serial port that would not open because another program has
// it locked, told by name: above all the station's own service (vemo serve,
// vemo-serve.service), which holds every port of the shop while it runs.
struct PortHolder {
    pid_t Pid = 0;
    std::string Program;         // the program's name, as the system lists it
    bool StationService = false; // `vemo ... serve`
};

// The first other process that has the device of portName open (read from
// /proc: the processes this user may look at); Pid 0 when none is seen.
PortHolder FindPortHolder(const std::string& portName);

// "/dev/ttyUSB0: held by vemo serve (pid 812): stop vemo-serve.service, or
// let go of the port with vemo release N"; empty when the port is not
// locked by another program or its holder cannot be seen.
std::string PortHolderProblem(const std::string& portName);

// What a process's command line (NUL-separated, as /proc gives it) says of
// it: whether it is the station's service.
bool IsStationService(const std::string& commandLine);

// How many times programs other than this one have the device open (read
// from /proc: the processes this user may look at). A port let go of for a
// service tool is taken back once the tool has closed it again.
int DeviceOpenedByOthers(const std::string& device);
