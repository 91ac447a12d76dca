#include "results/run_recording.h"

#include "platform/file_read.h"

#include <QStringList>
#include <cstdlib>

namespace {

QString CsvField(const QString& text) {
    static const QString special = QStringLiteral(",\"\r\n");
    for (const QChar c : text) {
        if (special.contains(c)) {
            QString quoted = text;
            quoted.replace(u'"', QStringLiteral("\"\""));
            return u'"' + quoted + u'"';
        }
    }
    return text;
}

} // namespace

// ISO 8601 with milliseconds and the offset of the local time, so that a colleague elsewhere
// reads the same moment.
QString IsoTimeText(const QDateTime& at) {
    const int offset = at.offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    return at.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) +
           QStringLiteral("%1%2:%3")
               .arg(offset < 0 ? QStringLiteral("-") : QStringLiteral("+"))
               .arg(minutes / 60, 2, 10, QLatin1Char('0'))
               .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

// A text field that a spreadsheet would take for a formula is written with a leading
// apostrophe: names and messages come from request files and devices.
QString InertText(const QString& text) {
    static const QString formulaStarts = QStringLiteral("=+-@\t\r");
    if (!text.isEmpty() && formulaStarts.contains(text.front()))
        return u'\'' + text;
    return text;
}

QString CsvLine(const QStringList& fields) {
    QStringList quoted;
    for (const QString& field : fields)
        quoted << CsvField(field);
    return quoted.join(u',');
}

QString RecordingHeaderLine() {
    return CsvLine({"Time", "Name", "Slave", "Function", "Address", "Outcome", "Outcome text",
                    "Response time ms", "Values"});
}

QString RecordingLine(const RecordedRun& run) {
    return CsvLine({IsoTimeText(run.at), InertText(run.name), QString::number(run.slave),
                    run.function, QString::number(run.address), QString::number(run.outcomeCode),
                    InertText(run.outcomeText), QString::number(run.elapsedMs), run.values});
}

std::optional<QString> TRunRecording::Start(const QString& path) {
    Stop();
    // A pipe would hold the open until something reads it.
    if (const std::optional<QString> refusal = NotARegularFile(path))
        return refusal;
    file_.setFileName(path);
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Append))
        return file_.errorString();
    if (file_.size() == 0)
        return WriteLine(RecordingHeaderLine());
    return std::nullopt;
}

void TRunRecording::Stop() {
    if (file_.isOpen())
        file_.close();
}

std::optional<QString> TRunRecording::Record(const RecordedRun& run) {
    if (!Active())
        return std::nullopt;
    return WriteLine(RecordingLine(run));
}

std::optional<QString> TRunRecording::WriteLine(const QString& line) {
    const QByteArray bytes = (line + u'\n').toUtf8();
    if (file_.write(bytes) == bytes.size() && file_.flush())
        return std::nullopt;
    const QString message = file_.errorString();
    file_.close();
    return message;
}
