#pragma once

#include <QString>
#include <chrono>

// "%ds %dms" of an elapsed time: only its seconds (0 to 59) and milliseconds are shown.
QString ResponseTimeText(std::chrono::milliseconds elapsed);
