#pragma once

#include <span>
#include <string_view>

class QComboBox;
class QWidget;

// A list of a serial line's choices (data bits, stop bits, parity, flow control) in the order of
// their settings, `current` selected. The words among them ("None", "Even", "Hardware") are shown
// in the window's language; the settings file and the command line keep them in English.
QComboBox* SerialChoiceCombo(std::span<const std::string_view> texts, int current, QWidget* parent);
