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

// transfer: "Get from plc" into a data file or "Send to plc" from one, printing each status.
int TransferCommand(const CommandArgs& args);
