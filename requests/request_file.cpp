#include "requests/request_file.h"

#include "platform/atomic_file.h"
#include "platform/file_read.h"
#include "platform/translation.h"
#include "requests/code_page.h"
#include "requests/function_codes.h"

#include <QRegularExpression>
#include <algorithm>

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
    // The physical line the next line starts on, from 1; breaks inside quotes count.
    int LineNumber() const { return lineNumber_; }

    // Throws RequestFileError for a double quote that is still open at the end of the file:
    // it would take every line after it into one field.
    QByteArrayView NextLine() {
        const int first = lineNumber_;
        const qsizetype begin = position_;
        bool quoted = false;
        while (!AtEnd()) {
            const char c = content_[position_];
            if (c == '"')
                quoted = !quoted;
            else if (!quoted && (c == '\r' || c == '\n'))
                break;
            else if (IsBreak(position_))
                ++lineNumber_;
            ++position_;
        }
        if (quoted)
            throw RequestFileError(
                Translate("Line %1: a double quote is not closed").arg(first).toStdString());
        const QByteArrayView line = content_.sliced(begin, position_ - begin);
        SkipLineBreak();
        return line;
    }

private:
    // CR LF is one break, counted at its LF.
    bool IsBreak(qsizetype at) const {
        const char c = content_[at];
        return c == '\n' || (c == '\r' && (at + 1 >= content_.size() || content_[at + 1] != '\n'));
    }

    void SkipLineBreak() {
        if (AtEnd())
            return;
        ++lineNumber_;
        if (content_[position_] == '\r')
            ++position_;
        if (!AtEnd() && content_[position_] == '\n')
            ++position_;
    }

    QByteArrayView content_;
    qsizetype position_ = 0;
    int lineNumber_ = 1;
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

QStringList LineColumns(QByteArrayView bytes, bool utf8) {
    if (bytes.size() > kMaxLineBytes)
        throw RequestFileError(QStringLiteral("CSV string is too long: %1...")
                                   .arg(LineStart(bytes, utf8))
                                   .toStdString());
    const QString line = Decode(bytes, utf8);
    if (line.size() > kMaxRequestLineLength)
        throw RequestFileError(
            QStringLiteral("CSV string is too long: %1...").arg(line.left(40)).toStdString());
    QStringList columns = SplitColumns(line);
    if (columns.size() > kMaxRequestColumns)
        throw RequestFileError(QStringLiteral("CSV string has too many columns: %1...")
                                   .arg(line.left(40))
                                   .toStdString());
    return columns;
}

// The columns of a line by position: the sixteen fields, then the declared fields beyond them.
TRequestRecord RecordFromColumns(const QStringList& columns, const QStringList& declared) {
    TRequestRecord record;
    const auto used = std::min<qsizetype>(columns.size(), kRequestFieldCount);
    for (qsizetype i = 0; i < used; ++i)
        record.SetText(static_cast<RequestField>(i), columns.at(i));
    for (qsizetype i = 0; i < declared.size() && kRequestFieldCount + i < columns.size(); ++i)
        record.SetExtraText(declared.at(i), columns.at(kRequestFieldCount + i));
    return record;
}

bool IsBaseFieldName(const QString& name) {
    for (int field = 0; field < kRequestFieldCount; ++field) {
        if (Definition(static_cast<RequestField>(field)).name.compare(name, Qt::CaseInsensitive) ==
            0)
            return true;
    }
    return false;
}

// Whether `declared` holds a declaration of the field `name`, letter case ignored.
bool Declares(const QStringList& declared, const QString& name) {
    return std::ranges::any_of(declared, [&name](const QString& declaration) {
        return DeclaredFieldName(declaration).compare(name, Qt::CaseInsensitive) == 0;
    });
}

// The fields a definition line declares after the sixteen, as declared ("WRITE_AS:$16"). The
// declarations end at the first that is no field name or repeats one: what follows is not a
// declaration this program wrote.
QStringList DeclaredExtraFields(QByteArrayView definition, bool utf8) {
    static const QRegularExpression fieldName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (definition.size() > kMaxLineBytes)
        return {};
    const QStringList columns = SplitColumns(Decode(definition, utf8));
    QStringList declared;
    for (qsizetype i = kRequestFieldCount; i < columns.size(); ++i) {
        const QString name = DeclaredFieldName(columns.at(i));
        if (!fieldName.match(name).hasMatch() || IsBaseFieldName(name) || Declares(declared, name))
            break;
        declared << columns.at(i).trimmed();
    }
    return declared;
}

// The declarations of the fields beyond the sixteen that the records use, in the order they
// first appear; none for records that use none, so such a file is written as it always was.
QStringList UsedExtraFields(const QList<TRequestRecord>& records) {
    QStringList declared;
    for (const TRequestRecord& record : records) {
        for (const ExtraFieldText& extra : record.ExtraFields()) {
            if (!Declares(declared, DeclaredFieldName(extra.declaration)))
                declared << extra.declaration;
        }
    }
    return declared;
}

// The definition line names the record's first field first: "ID:@,IP,...".
bool IsFieldDefinitionLine(QByteArrayView line) {
    const qsizetype comma = line.indexOf(',');
    QByteArrayView name = comma < 0 ? line : line.first(comma);
    if (const qsizetype colon = name.indexOf(':'); colon >= 0)
        name = name.first(colon);
    return name.trimmed().compare("ID", Qt::CaseInsensitive) == 0;
}

QString SkippedLineWarning(QByteArrayView firstLine, bool utf8) {
    return Translate("The first line is not the field-definition line and was skipped: %1...")
        .arg(LineStart(firstLine, utf8));
}

// Without its definition line a file may be anything; a line of it counts as a record only when
// it holds every field of one, so that other text is refused rather than read as empty requests.
void CheckWholeRecord(const QStringList& columns, int lineNumber) {
    if (columns.size() < kRequestFieldCount)
        throw RequestFileError(Translate("Line %1 holds %2 of the %3 fields of a request, and the "
                                         "file has no field-definition line")
                                   .arg(lineNumber)
                                   .arg(columns.size())
                                   .arg(kRequestFieldCount)
                                   .toStdString());
}

// Text of another kind read as records gives requests that are blank or name no function; a
// file none of whose records names one is not a request file, and the list on screen stays.
// Requests name a function without "mbfc", models with it.
void CheckNamesAFunction(const QList<TRequestRecord>& records) {
    const auto namesAFunction = [](const TRequestRecord& record) {
        const QString function = record.AsString(RequestField::FUNCTION);
        return RequestFunctionPosition(function) >= 0 || FunctionPosition(function) >= 0;
    };
    if (!records.isEmpty() && std::ranges::none_of(records, namesAFunction))
        throw RequestFileError(Translate("This is not a request file: none of its %1 records names "
                                         "a Modbus function")
                                   .arg(records.size())
                                   .toStdString());
}

} // namespace

RequestFileContent ParseRequestFile(const QByteArray& content) {
    const bool utf8 = content.startsWith(kUtf8Mark);
    LineReader reader(QByteArrayView(content).sliced(utf8 ? 3 : 0));
    RequestFileContent file;
    // The field-definition line, or, in a file without one, the first record: a record that
    // spans lines goes whole, so the records after it keep their own lines.
    const QByteArrayView first = TrimLineBreaks(reader.NextLine());
    const bool defined = IsFieldDefinitionLine(first);
    if (!defined && !first.isEmpty())
        file.warning = SkippedLineWarning(first, utf8);
    const QStringList declared = defined ? DeclaredExtraFields(first, utf8) : QStringList();
    while (!reader.AtEnd()) {
        const int lineNumber = reader.LineNumber();
        const QByteArrayView line = TrimLineBreaks(reader.NextLine());
        if (line.isEmpty())
            continue;
        const QStringList columns = LineColumns(line, utf8);
        if (!defined)
            CheckWholeRecord(columns, lineNumber);
        file.records.append(RecordFromColumns(columns, declared));
    }
    CheckNamesAFunction(file.records);
    return file;
}

RequestFileContent ReadRequestFile(const QString& path) {
    try {
        const std::optional<QByteArray> content = ReadRegularFile(path, kMaxDocumentFileBytes);
        return content ? ParseRequestFile(*content) : RequestFileContent{};
    } catch (const FileReadError& error) {
        throw RequestFileError(error.what());
    }
}

QByteArray FormatRequestFile(const QList<TRequestRecord>& records) {
    const QStringList declared = UsedExtraFields(records);
    QByteArray content = QByteArray(kRequestFieldDefinition);
    for (const QString& declaration : declared)
        content += ',' + ToCodePage(declaration);
    content += "\r\n";
    for (const TRequestRecord& record : records) {
        QString line = record.Line();
        for (const QString& declaration : declared)
            line += u',' + record.ExtraText(DeclaredFieldName(declaration));
        content += ToCodePage(line) + "\r\n";
    }
    return content;
}

void WriteRequestFile(const QString& path, const QList<TRequestRecord>& records) {
    try {
        WriteFileAtomically(path, FormatRequestFile(records));
    } catch (const AtomicFileError& error) {
        throw RequestFileError(error.what());
    }
}
