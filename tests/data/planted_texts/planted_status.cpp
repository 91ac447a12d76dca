// Read by the catalog check's test, never built: a status text marked where it is written and
// translated where it is shown, as the transfer's progress texts are, which no catalog holds.
#include "platform/translation.h"

namespace {

constexpr LaterText kPlantedStatus = TranslateLater("A status text only a test plants");

} // namespace

QString PlantedStatus() {
    return Translate(kPlantedStatus);
}
