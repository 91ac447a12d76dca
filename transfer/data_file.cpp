#include "transfer/data_file.h"

#include "platform/atomic_file.h"
#include "platform/translation.h"
#include "requests/code_page.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

DataFileError Refusal(const QString& message) {
    return DataFileError(message.toStdString());
}

// A cell is quoted when it holds the separator or a quote, so that it reads back as it was.
QString FieldText(const QString& cell) {
    if (!cell.contains(u';') && !cell.contains(u'"'))
        return cell;
    QString quoted = cell;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

QString Unquoted(const QString& field) {
    if (!field.startsWith(u'"'))
        return field;
    QString inner = field.mid(1);
    if (inner.endsWith(u'"'))
        inner.chop(1);
    return inner.replace(QStringLiteral("\"\""), QStringLiteral("\""));
}

QStringList SplitFields(const QString& line, int lineNumber) {
    if (!line.contains(u'"') && line.count(u';') < kMaxDataFileFields)
        return line.split(u';'); // the usual line: no quotes, nothing to undo
    QStringList fields;
    QString field;
    bool quoted = false;
    for (const QChar c : line) {
        if (c == u'"')
            quoted = !quoted;
        if (c == u';' && !quoted) {
            fields << Unquoted(field);
            field.clear();
            if (fields.size() >= kMaxDataFileFields)
                throw Refusal(Translate("Line %1 has more than %2 fields")
                                  .arg(lineNumber)
                                  .arg(kMaxDataFileFields));
            continue;
        }
        field += c;
    }
    fields << Unquoted(field);
    return fields;
}

// Text of the file: a byte order mark chooses UTF-8 or UTF-16, otherwise the 8-bit code page.
QString DecodedText(const QByteArray& bytes) {
    if (const std::optional<QStringConverter::Encoding> encoding =
            QStringConverter::encodingForData(bytes)) {
        const bool marked = bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE") ||
                            bytes.startsWith("\xFE\xFF");
        if (marked) {
            QStringDecoder decoder(*encoding, QStringDecoder::Flag::ConvertInitialBom);
            QString text = decoder.decode(bytes);
            return text.startsWith(QChar(0xFEFF)) ? text.mid(1) : text;
        }
    }
    return FromCodePage(bytes);
}

QStringList SplitLines(const QString& text) {
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text.split(lineEnd);
    // The line end after the last line does not start another one.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

QString DataFileName(const QString& fileEditText) {
    const qsizetype slash = fileEditText.lastIndexOf(u'/');
    const qsizetype dot = fileEditText.lastIndexOf(u'.');
    const QString stem = dot > slash ? fileEditText.left(dot) : fileEditText;
    return stem + QStringLiteral(".data");
}

QByteArray DataFileText(const DataRows& rows) {
    QString text;
    for (const QStringList& row : rows) {
        QStringList fields;
        for (const QString& cell : row)
            fields << FieldText(cell);
        text += fields.join(u';') + kCrLf;
    }
    return ToCodePage(text);
}

DataRows ParseDataFileText(const QByteArray& bytes) {
    const QStringList lines = SplitLines(DecodedText(bytes));
    if (lines.size() > kMaxDataFileLines)
        throw Refusal(Translate("The file has more than %1 lines").arg(kMaxDataFileLines));
    DataRows rows;
    rows.reserve(lines.size());
    for (int index = 0; index < lines.size(); ++index)
        rows << SplitFields(lines[index], index + 1);
    return rows;
}

DataRows ReadDataFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Refusal(Translate("Cannot open the file %1: %2").arg(path, file.errorString()));
    if (file.size() > kMaxDataFileBytes)
        throw Refusal(Translate("The file %1 is larger than %2 MB")
                          .arg(path)
                          .arg(kMaxDataFileBytes / (1024 * 1024)));
    const QByteArray bytes = file.readAll();
    try {
        return ParseDataFileText(bytes);
    } catch (const DataFileError& error) {
        throw Refusal(QStringLiteral("%1: %2").arg(path, QString::fromUtf8(error.what())));
    }
}

void WriteDataFile(const QString& path, const DataRows& rows) {
    try {
        WriteFileAtomically(path, DataFileText(rows));
    } catch (const AtomicFileError& error) {
        throw Refusal(Translate("Cannot write the file %1: %2")
                          .arg(path, QString::fromLocal8Bit(error.what())));
    }
}
