#include "app/translation.h"

#include <libintl.h>

QString Translate(const char* text) { return QString::fromUtf8(dgettext(kTextDomain, text)); }
