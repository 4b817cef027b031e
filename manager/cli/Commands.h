#pragma once

struct CliRequest;
class CliSession;

// The commands of `vemo`; each gives the exit status.
int RunStatus(CliSession& session, const CliRequest& request);
int RunRead(CliSession& session, const CliRequest& request);
int RunProgram(CliSession& session, const CliRequest& request);
int RunReport(CliSession& session, const CliRequest& request);
// Sells on line from the article table until SIGINT or SIGTERM.
int RunServe(CliSession& session, const CliRequest& request);
