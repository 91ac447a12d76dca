#pragma once

#include <QString>
#include <functional>
#include <initializer_list>

class QMenu;
class QWidget;

// The file dialog of a connection preset (".Ip"), for loading or for saving; the path chosen,
// or empty when the user cancelled. Saving over a preset asks nothing: presets are small
// settings files the user overwrites on purpose.
QString ChoosePresetFile(QWidget* parent, bool save);

// The "Load" / "Save" menu of a preset, opened by a right click on any of `targets`.
QMenu* BuildPresetMenu(QWidget* owner, std::initializer_list<QWidget*> targets,
                       const std::function<void()>& load, const std::function<void()>& save);
