#pragma once

#include "requests/write_format_catalog.h"

// The program's write formats for the request editor: the encoder's names and ranges, and the
// check a run makes of a typed write, so the editor refuses what the run would.
TWriteFormatCatalog ProgramWriteFormats();
