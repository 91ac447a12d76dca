#pragma once

#include <QDateTime>
#include <QFile>
#include <QString>
#include <QStringList>
#include <optional>

// One run of one request as the recording writes it.
struct RecordedRun {
    QDateTime at; // local time at the end of the run
    QString name;
    int slave = 0;
    QString function;
    int address = 0;
    int outcomeCode = 0;
    QString outcomeText;
    qint64 elapsedMs = 0;
    QString values; // the answer text, "|" between the values
};

// ISO 8601 local time with milliseconds and the offset from UTC: 2024-05-06T13:02:03.004+02:00.
QString IsoTimeText(const QDateTime& at);
// A text field that a spreadsheet would take for a formula, with a leading apostrophe.
QString InertText(const QString& text);
// One CSV line (without its line end): fields with a comma, a quote or a line break are quoted.
QString CsvLine(const QStringList& fields);

// The first line of a recording file.
QString RecordingHeaderLine();
// The recording's line of one run.
QString RecordingLine(const RecordedRun& run);

// Appends one CSV line per run to a file, UTF-8, flushed after every line so that a crash loses
// at most the line being written.
class TRunRecording {
public:
    // Opens `path` for appending and writes the header into an empty file. On failure the
    // recording stays off and the system's message is returned.
    std::optional<QString> Start(const QString& path);
    void Stop();
    bool Active() const { return file_.isOpen(); }
    QString Path() const { return file_.fileName(); }

    // Appends the run's line. A line that cannot be written stops the recording; the system's
    // message is returned.
    std::optional<QString> Record(const RecordedRun& run);

private:
    std::optional<QString> WriteLine(const QString& line);

    QFile file_;
};
