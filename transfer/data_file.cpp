#include "transfer/data_file.h"

#include "platform/atomic_file.h"
#include "platform/file_read.h"
#include "platform/translation.h"
#include "requests/code_page.h"
#include "requests/field_text.h"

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
    if (quoted)
        throw Refusal(Translate("Line %1: a double quote is not closed").arg(lineNumber));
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

QString LabelRefusal(const QString& label, std::optional<qint64> expected) {
    const std::optional<int> address = RegisterLabelAddress(label);
    if (!address)
        return Translate("\"%1\" is not a register label such as %MW100")
            .arg(ShownInMessage(label));
    if (expected && *address != *expected)
        return Translate("%1 does not follow the line before it (%MW%2 expected)")
            .arg(label, QString::number(*expected));
    return {};
}

// The address the line after this one must carry, when one is known; wide enough for the one
// after the largest label.
std::optional<qint64> NextAddress(const QString& label, std::optional<qint64> expected) {
    if (label.isEmpty())
        return expected ? std::optional<qint64>(*expected + 1) : std::nullopt;
    const std::optional<int> address = RegisterLabelAddress(label);
    return address ? std::optional<qint64>(qint64{*address} + 1) : std::nullopt;
}

QString FirstLineWarning(const DataRows& rows, const QString& firstLine) {
    if (rows.isEmpty() || !RegisterLabelAddress(rows.first().value(0)))
        return {};
    return Translate("The first line is a register, not the header row: it was read as the "
                     "titles and is not sent: %1")
        .arg(firstLine.left(40));
}

} // namespace

QString ValueRefusal(const QString& cell) {
    if (RegisterValue(cell))
        return {};
    return Translate("\"%1\" is not a value from -32768 to 65535").arg(ShownInMessage(cell));
}

std::optional<int> RegisterLabelAddress(const QString& label) {
    QString rest = label;
    rest.remove(QStringLiteral("%MW"), Qt::CaseInsensitive);
    return ReadIntegerField(rest);
}

std::optional<int> RegisterValue(const QString& cell) {
    const std::optional<int> value = ReadIntegerField(cell);
    if (!value || *value < kMinRegisterValue || *value > kMaxRegisterValue)
        return std::nullopt;
    return value;
}

QString RegisterLinesRefusal(const DataRows& rows, EmptyCells empty) {
    const bool checkEmpty = empty == EmptyCells::Refused;
    std::optional<qint64> expected;
    for (qsizetype index = 1; index < rows.size(); ++index) {
        const QString label = rows[index].value(0);
        const QString value = rows[index].value(1);
        QString refusal;
        if (checkEmpty || !label.isEmpty())
            refusal = LabelRefusal(label, expected);
        if (refusal.isEmpty() && (checkEmpty || !value.isEmpty()))
            refusal = ValueRefusal(value);
        if (!refusal.isEmpty())
            return Translate("Line %1: %2").arg(QString::number(index + 1), refusal);
        expected = NextAddress(label, expected);
    }
    return {};
}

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

DataFileContent ParseDataFileText(const QByteArray& bytes) {
    const QStringList lines = SplitLines(DecodedText(bytes));
    if (lines.size() > kMaxDataFileLines)
        throw Refusal(Translate("The file has more than %1 lines").arg(kMaxDataFileLines));
    DataFileContent file;
    file.rows.reserve(lines.size());
    for (int index = 0; index < lines.size(); ++index)
        file.rows << SplitFields(lines[index], index + 1);
    if (const QString refusal = RegisterLinesRefusal(file.rows, EmptyCells::Allowed);
        !refusal.isEmpty())
        throw Refusal(refusal);
    file.warning = FirstLineWarning(file.rows, lines.value(0));
    return file;
}

DataFileContent ReadDataFile(const QString& path) {
    std::optional<QByteArray> bytes;
    try {
        bytes = ReadRegularFile(path, kMaxDocumentFileBytes);
    } catch (const FileReadError& error) {
        throw Refusal(QString::fromUtf8(error.what()));
    }
    if (!bytes)
        throw Refusal(Translate("File not found: %s").replace(QStringLiteral("%s"), path));
    try {
        return ParseDataFileText(*bytes);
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
