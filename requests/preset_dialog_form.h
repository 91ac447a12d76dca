#pragma once

#include <QString>

class QWidget;

// The file dialog of a connection preset (".Ip"), for loading or for saving; the path chosen,
// or empty when the user cancelled. Saving over a preset asks nothing: presets are small
// settings files the user overwrites on purpose.
QString ChoosePresetFile(QWidget* parent, bool save);
