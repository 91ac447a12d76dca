#pragma once

#include <QIcon>
#include <QPixmap>

// The program's own pictures, drawn as SVG and rendered for the screen they are shown on.

inline constexpr int kResultIconSize = 16;

// The outcome icon numbered as `GridIconIndex` and `ResultIconIndex` give it; a null pixmap for -1.
QPixmap ResultIcon(int index, qreal devicePixelRatio = 1.0);

QPixmap LogoPicture(qreal devicePixelRatio = 1.0);

// The icons of the tabs "Modbus IP", "Modbus Serial" and "About", in that order.
QPixmap TabIcon(int tab, qreal devicePixelRatio = 1.0);

// The program's icon, as the desktop shows it for its windows.
QIcon ProgramIcon();
