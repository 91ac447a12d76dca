#pragma once

#include <string>
#include <vector>

// Each command takes the arguments after its name and returns the process exit status:
// 0 success, 1 failed outcome, 2 bad arguments.
using CommandArgs = std::vector<std::string>;

int ListCommand(const CommandArgs& args);

// exec: runs one request through the executor of a transport and prints its outcome.
int ExecCommand(const CommandArgs& args);

// run: runs a request file through the request cycle and prints every run.
int RunCommand(const CommandArgs& args);

// scan: a bus scan over TCP or the serial line; prints the report lines.
int ScanCommand(const CommandArgs& args);

// export: writes the result table of one request of a file as "Export Result" does.
int ExportCommand(const CommandArgs& args);

// recent: prints the recent request files of the window's "Load" menu, most recent first.
int RecentCommand(const CommandArgs& args);

// transfer: "Get from plc" into a data file or "Send to plc" from one, printing each status.
int TransferCommand(const CommandArgs& args);

// check: runs every request of a file once and checks it against its expectations; prints one
// line per check and writes the HTML and JUnit reports asked for.
int CheckCommand(const CommandArgs& args);

// monitor: listens to a serial line without sending, or plays a capture back, and prints one
// line per exchange and the traffic of each slave.
int MonitorCommand(const CommandArgs& args);

// import-map: a register map (CSV) into a request file; export-map: a request file's map out.
int ImportMapCommand(const CommandArgs& args);
int ExportMapCommand(const CommandArgs& args);
