#include "checks/check_report.h"

#include "platform/translation.h"
#include "requests/field_text.h"
#include "results/request_statistics.h"

#include <QDir>
#include <QFileInfo>
#include <QXmlStreamWriter>
#include <functional>

namespace {

const char kStyle[] =
    "body{font-family:sans-serif;margin:2em}"
    "table{border-collapse:collapse;margin-bottom:1.5em}"
    "th,td{border:1px solid #bbb;padding:.3em .6em;text-align:left;vertical-align:top}"
    "th{background:#eee}.pass{color:#176b1d}.fail{color:#b00020;font-weight:bold}"
    "tr.failed{background:#fdecee}code{font-size:.9em;white-space:pre-wrap;word-break:break-all}"
    ".summary{font-size:1.3em}";

// A text from a file or a device, made safe for a page: control characters shown as such,
// markup characters escaped.
QString Html(const QString& text) {
    return ShownInMessage(text).toHtmlEscaped();
}

QString Cell(const QString& html, const QString& cssClass = QString()) {
    if (cssClass.isEmpty())
        return QStringLiteral("<td>%1</td>").arg(html);
    return QStringLiteral("<td class=\"%1\">%2</td>").arg(cssClass, html);
}

QString TimeText(const QDateTime& time) {
    return time.toOffsetFromUtc(time.offsetFromUtc()).toString(Qt::ISODate);
}

QString VerdictText(bool passed) {
    return passed ? Translate("Passed") : Translate("Failed");
}

// `text`: CheckItem::Expected or CheckItem::actual.
template <typename Text>
QString ItemLines(const CheckEntry& entry, Text text) {
    QStringList lines;
    for (const CheckItem& item : entry.evaluation.items)
        lines << QStringLiteral("<div class=\"%1\">%2</div>")
                     .arg(item.passed ? QStringLiteral("pass") : QStringLiteral("fail"),
                          Html(std::invoke(text, item)));
    return lines.join(QString());
}

QString FramesHtml(const CheckEntry& entry) {
    QStringList lines;
    for (const CheckFrames& frames : entry.frames) {
        const QString none = Translate("none");
        const auto code = [&none](const QString& frame) {
            return QStringLiteral("<code>%1</code>").arg(Html(frame.isEmpty() ? none : frame));
        };
        lines << QStringLiteral("<div>%1<br>%2<br>%3</div>")
                     .arg(Html(frames.exchange),
                          Html(Translate("Sent frame: %1")).arg(code(frames.sent)),
                          Html(Translate("Received frame: %1")).arg(code(frames.received)));
    }
    return lines.join(QString());
}

QString EntryRow(const CheckEntry& entry) {
    const bool passed = entry.evaluation.Passed();
    return QStringLiteral("<tr class=\"%1\">").arg(passed ? "passed" : "failed") +
           Cell(QString::number(entry.index)) +
           Cell(QStringLiteral("%1<br><small>%2</small>")
                    .arg(Html(CheckName(entry)), Html(CheckRequestText(entry)))) +
           Cell(Html(entry.device)) + Cell(ItemLines(entry, &CheckItem::Expected)) +
           Cell(ItemLines(entry, &CheckItem::actual)) +
           Cell(Html(VerdictText(passed)), passed ? "pass" : "fail") +
           Cell(Html(Translate("%1 ms").arg(entry.responseMs))) + Cell(FramesHtml(entry)) +
           QStringLiteral("</tr>\n");
}

QString HeaderRow() {
    QString row = QStringLiteral("<tr>");
    for (const QString& title : {QStringLiteral("#"), Translate("Request"), Translate("Device"),
                                 Translate("Expected"), Translate("Actual"), Translate("Outcome"),
                                 Translate("Response time"), Translate("Frames")})
        row += QStringLiteral("<th>%1</th>").arg(Html(title));
    return row + QStringLiteral("</tr>\n");
}

QString AboutTable(const CheckReport& report, const QString& source) {
    QString rows;
    const auto add = [&rows](const QString& title, const QString& value) {
        rows += QStringLiteral("<tr><th>%1</th><td>%2</td></tr>\n").arg(Html(title), Html(value));
    };
    add(Translate("Device"), report.Devices().join(QStringLiteral(", ")));
    add(Translate("Time"), TimeText(report.started));
    if (!source.isEmpty())
        add(Translate("Request file"), source);
    return QStringLiteral("<table class=\"about\">\n%1</table>\n").arg(rows);
}

QString SummaryHtml(const CheckReport& report) {
    return QStringLiteral("<p class=\"summary\"><span class=\"pass\">%1</span>, "
                          "<span class=\"fail\">%2</span></p>\n")
        .arg(Html(Translate("%1 passed").arg(report.PassedCount())),
             Html(Translate("%1 failed").arg(report.FailedCount())));
}

QString SuiteName(const QString& source) {
    return source.isEmpty() ? QStringLiteral("checks") : QFileInfo(source).completeBaseName();
}

QString Seconds(qint64 ms) {
    return QString::number(static_cast<double>(ms) / 1000.0, 'f', 3);
}

QString FramesText(const CheckEntry& entry) {
    QStringList lines;
    for (const CheckFrames& frames : entry.frames)
        lines << QStringLiteral("%1: %2 / %3")
                     .arg(frames.exchange, Translate("Sent frame: %1").arg(frames.sent),
                          Translate("Received frame: %1").arg(frames.received));
    return ShownInMessage(lines.join(u'\n'));
}

QString ItemsText(const CheckEntry& entry) {
    QStringList lines;
    for (const CheckItem& item : entry.evaluation.items)
        lines << QStringLiteral("%1 %2: %3")
                     .arg(VerdictText(item.passed), item.Expected(), item.actual);
    return ShownInMessage(lines.join(u'\n'));
}

void WriteTestCase(QXmlStreamWriter& xml, const CheckEntry& entry, const QString& suite) {
    xml.writeStartElement(QStringLiteral("testcase"));
    xml.writeAttribute(
        QStringLiteral("name"),
        ShownInMessage(QStringLiteral("%1 %2").arg(entry.index).arg(CheckName(entry))));
    xml.writeAttribute(QStringLiteral("classname"), ShownInMessage(suite));
    xml.writeAttribute(QStringLiteral("time"), Seconds(entry.responseMs));
    if (!entry.evaluation.Passed()) {
        xml.writeStartElement(QStringLiteral("failure"));
        xml.writeAttribute(QStringLiteral("message"), ShownInMessage(entry.evaluation.Reason()));
        xml.writeAttribute(QStringLiteral("type"), QStringLiteral("check"));
        xml.writeCharacters(ItemsText(entry));
        xml.writeEndElement();
    }
    xml.writeTextElement(QStringLiteral("system-out"), FramesText(entry));
    xml.writeEndElement();
}

} // namespace

QString CheckReportPath(const QString& requestFile, const QDateTime& time,
                        const QString& fallbackFolder) {
    const QString stamp = time.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    if (requestFile.isEmpty())
        return QDir(fallbackFolder).filePath(QStringLiteral("check-%1.html").arg(stamp));
    const QFileInfo file(requestFile);
    return file.dir().filePath(
        QStringLiteral("%1-check-%2.html").arg(file.completeBaseName(), stamp));
}

QString CheckStatusText(const CheckReport& report, const QString& reportPath) {
    const QString counts = Translate("Check: %1 passed, %2 failed")
                               .arg(report.PassedCount())
                               .arg(report.FailedCount());
    if (reportPath.isEmpty())
        return counts;
    return Translate("%1; report in %2").arg(counts, QDir::toNativeSeparators(reportPath));
}

QString CheckReportFolder(const QString& reportPath) {
    return QFileInfo(reportPath).absolutePath();
}

QString CheckName(const CheckEntry& entry) {
    return StatisticsRequestName(entry.asked);
}

QString CheckRequestText(const CheckEntry& entry) {
    const TRequestRecord& asked = entry.asked;
    return Translate("%1, slave %2, address %3, %4 items")
        .arg(asked.AsString(RequestField::FUNCTION), asked.AsString(RequestField::SLAVE),
             asked.AsString(RequestField::ADDRESS), asked.AsString(RequestField::LENGTH));
}

QByteArray CheckReportHtml(const CheckReport& report, const QString& source) {
    const QString title = Translate("Commissioning report");
    QString rows;
    for (const CheckEntry& entry : report.entries)
        rows += EntryRow(entry);
    const QString page =
        QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">\n<title>%1</title>\n"
                       "<style>%2</style></head>\n<body>\n<h1>%1</h1>\n%3%4"
                       "<table class=\"checks\">\n%5%6</table>\n</body></html>\n")
            .arg(Html(title), QLatin1String(kStyle), SummaryHtml(report),
                 AboutTable(report, source), HeaderRow(), rows);
    return page.toUtf8();
}

QByteArray CheckReportJUnit(const CheckReport& report, const QString& source) {
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    const QString suite = ShownInMessage(SuiteName(source));
    const QString tests = QString::number(report.entries.size());
    const QString failures = QString::number(report.FailedCount());
    xml.writeStartElement(QStringLiteral("testsuites"));
    xml.writeAttribute(QStringLiteral("tests"), tests);
    xml.writeAttribute(QStringLiteral("failures"), failures);
    xml.writeStartElement(QStringLiteral("testsuite"));
    xml.writeAttribute(QStringLiteral("name"), suite);
    xml.writeAttribute(QStringLiteral("tests"), tests);
    xml.writeAttribute(QStringLiteral("failures"), failures);
    xml.writeAttribute(QStringLiteral("errors"), QStringLiteral("0"));
    xml.writeAttribute(QStringLiteral("timestamp"), TimeText(report.started));
    xml.writeStartElement(QStringLiteral("properties"));
    xml.writeStartElement(QStringLiteral("property"));
    xml.writeAttribute(QStringLiteral("name"), QStringLiteral("device"));
    xml.writeAttribute(QStringLiteral("value"),
                       ShownInMessage(report.Devices().join(QStringLiteral(", "))));
    xml.writeEndElement();
    xml.writeEndElement();
    for (const CheckEntry& entry : report.entries)
        WriteTestCase(xml, entry, suite);
    xml.writeEndDocument();
    return bytes;
}
