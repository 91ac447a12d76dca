#pragma once

#include "manual/usage.h"

// The window's usage: its `--help` and its manual page.
const ProgramUsage& WindowUsage();
