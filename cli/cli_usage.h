#pragma once

#include "manual/usage.h"

// corvanel-cli's usage: its `--help` and its manual page.
const ProgramUsage& CliUsage();
