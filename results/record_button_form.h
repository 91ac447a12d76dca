#pragma once

#include "results/run_recording.h"

#include <QPushButton>
#include <functional>

// "Record...": while it is down, every run is appended to the CSV file chosen when it went down.
class TRecordButton : public QPushButton {
public:
    explicit TRecordButton(TRunRecording& recording, QWidget* parent = nullptr);

    // Asks for the file to record to; the empty text when the user cancels.
    std::function<QString()> choosePath;

    // A line could not be written: the recording has stopped. The button comes up and the
    // system's message is shown in a window that does not hold up a looping cycle.
    void RecordingFailed(const QString& message);

private:
    void Toggled(bool down);
    void SetDown(bool down);
    void ShowFailure(const QString& path, const QString& message);
    QString AskForPath();

    TRunRecording& recording_;
};
