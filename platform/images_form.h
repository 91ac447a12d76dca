#pragma once

#include "platform/outcome.h"

#include <QIcon>
#include <QPixmap>

// The program's own pictures, drawn as SVG and rendered for the screen they are shown on.

inline constexpr int kResultIconSize = 16;

// The picture of an outcome; a null pixmap for a record never run, which has none.
QPixmap ResultIcon(Outcome outcome, qreal devicePixelRatio = 1.0);

QPixmap LogoPicture(qreal devicePixelRatio = 1.0);

// The icons of the tabs "Modbus IP", "Modbus Serial" and "About", in that order.
QPixmap TabIcon(int tab, qreal devicePixelRatio = 1.0);

// The program's icon, as the desktop shows it for its windows.
QIcon ProgramIcon();
