#include "requests/request_file.h"

#include "platform/atomic_file.h"
#include "requests/code_page.h"

#include <QFile>

namespace {

constexpr char kUtf8Mark[] = "\xEF\xBB\xBF";
// A character takes at most four bytes in UTF-8: a line longer than this is too long in any
// encoding, whatever it decodes to.
constexpr qsizetype kMaxLineBytes = 4 * qsizetype{kMaxRequestLineLength};

// Walks the bytes of a file line by line. A line ends at CR, LF or CR LF outside double
// quotes; quotes, CR and LF are ASCII, so this holds for UTF-8 as for the code page.
class LineReader {
public:
    explicit LineReader(QByteArrayView content) : content_(content) {}

    bool AtEnd() const { return position_ >= content_.size(); }

    // The first line ends at the first line break, quotes or not.
    void SkipPhysicalLine() {
        while (!AtEnd() && content_[position_] != '\r' && content_[position_] != '\n')
            ++position_;
        SkipLineBreak();
    }

    QByteArrayView NextLine() {
        const qsizetype begin = position_;
        bool quoted = false;
        while (!AtEnd()) {
            const char c = content_[position_];
            if (c == '"')
                quoted = !quoted;
            else if (!quoted && (c == '\r' || c == '\n'))
                break;
            ++position_;
        }
        const QByteArrayView line = content_.sliced(begin, position_ - begin);
        SkipLineBreak();
        return line;
    }

private:
    void SkipLineBreak() {
        if (!AtEnd() && content_[position_] == '\r')
            ++position_;
        if (!AtEnd() && content_[position_] == '\n')
            ++position_;
    }

    QByteArrayView content_;
    qsizetype position_ = 0;
};

QString Decode(QByteArrayView bytes, bool utf8) {
    return utf8 ? QString::fromUtf8(bytes) : FromCodePage(bytes.toByteArray());
}

QString LineStart(QByteArrayView line, bool utf8) {
    return Decode(line.first(std::min<qsizetype>(line.size(), 160)), utf8).left(40);
}

// Line breaks inside quotes belong to the value; only those at the ends are dropped.
QByteArrayView TrimLineBreaks(QByteArrayView line) {
    while (!line.isEmpty() && (line.back() == '\r' || line.back() == '\n'))
        line.chop(1);
    return line;
}

QStringList SplitColumns(const QString& line) {
    QStringList columns;
    qsizetype begin = 0;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c == u'"') {
            quoted = !quoted;
        } else if (c == u',' && !quoted) {
            columns.append(line.sliced(begin, i - begin));
            begin = i + 1;
        }
    }
    columns.append(line.sliced(begin));
    return columns;
}

TRequestRecord RecordFromLine(QByteArrayView bytes, bool utf8) {
    if (bytes.size() > kMaxLineBytes)
        throw RequestFileError(QStringLiteral("CSV string is too long: %1...")
                                   .arg(LineStart(bytes, utf8))
                                   .toStdString());
    const QString line = Decode(bytes, utf8);
    if (line.size() > kMaxRequestLineLength)
        throw RequestFileError(
            QStringLiteral("CSV string is too long: %1...").arg(line.left(40)).toStdString());
    const QStringList columns = SplitColumns(line);
    if (columns.size() > kMaxRequestColumns)
        throw RequestFileError(QStringLiteral("CSV string has too many columns: %1...")
                                   .arg(line.left(40))
                                   .toStdString());
    TRequestRecord record;
    const auto used = std::min<qsizetype>(columns.size(), kRequestFieldCount);
    for (qsizetype i = 0; i < used; ++i)
        record.SetText(static_cast<RequestField>(i), columns.at(i));
    return record;
}

} // namespace

QList<TRequestRecord> ParseRequestFile(const QByteArray& content) {
    LineReader reader(content);
    const bool utf8 = content.startsWith(kUtf8Mark);
    reader.SkipPhysicalLine();
    QList<TRequestRecord> records;
    while (!reader.AtEnd()) {
        const QByteArrayView line = TrimLineBreaks(reader.NextLine());
        if (!line.isEmpty())
            records.append(RecordFromLine(line, utf8));
    }
    return records;
}

QList<TRequestRecord> ReadRequestFile(const QString& path) {
    QFile file(path);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        throw RequestFileError(file.errorString().toStdString());
    return ParseRequestFile(file.readAll());
}

QByteArray FormatRequestFile(const QList<TRequestRecord>& records) {
    QByteArray content = QByteArray(kRequestFieldDefinition) + "\r\n";
    for (const TRequestRecord& record : records)
        content += ToCodePage(record.Line()) + "\r\n";
    return content;
}

void WriteRequestFile(const QString& path, const QList<TRequestRecord>& records) {
    try {
        WriteFileAtomically(path, FormatRequestFile(records));
    } catch (const AtomicFileError& error) {
        throw RequestFileError(error.what());
    }
}
