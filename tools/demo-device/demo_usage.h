#pragma once

#include "manual/usage.h"

// The demo device's usage: its `--help` and its manual page.
const ProgramUsage& DemoDeviceUsage();
