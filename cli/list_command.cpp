#include "cli/commands.h"
#include "cli/json_output.h"
#include "requests/field_text.h"
#include "requests/request_file.h"
#include "requests/request_table.h"

#include <QFileInfo>
#include <cstdio>
#include <optional>

namespace {

// One record per output line: breaks and tabs inside a value are shown escaped.
QString OneLine(QString value) {
    value.replace(QStringLiteral("\r\n"), QStringLiteral("\\n"));
    value.replace(u'\n', QStringLiteral("\\n"));
    value.replace(u'\r', QStringLiteral("\\n"));
    value.replace(u'\t', QStringLiteral("\\t"));
    return value;
}

void PrintRecord(const TRequestRecord& record) {
    QString line;
    for (int field = 0; field < kRequestFieldCount; ++field) {
        if (field > 0)
            line += u'\t';
        line += OneLine(record.AsString(static_cast<RequestField>(field)));
    }
    std::printf("%s\n", line.toUtf8().constData());
}

// A field's text as its kind reads it: numbers as numbers, a flag as true or false, no value as
// null.
QJsonValue FieldJson(FieldKind kind, const TRequestRecord& record, RequestField field) {
    if (record.IsNull(field))
        return QJsonValue::Null;
    switch (kind) {
    case FieldKind::Integer:
        return record.AsInteger(field);
    case FieldKind::Float:
        return record.AsFloat(field);
    case FieldKind::Boolean:
        return record.AsBoolean(field);
    case FieldKind::Text:
    case FieldKind::DateTime:
        break;
    }
    return record.AsString(field);
}

// A declared field beyond the sixteen, typed by its declaration's letter ("AND_MASK:%").
QJsonValue ExtraJson(const ExtraFieldText& extra) {
    const QString kind = extra.declaration.section(u':', 1).left(1);
    if (kind == u"%" || kind == u"&") {
        const std::optional<double> value = ReadFloatField(extra.text);
        return value ? QJsonValue(*value) : QJsonValue::Null;
    }
    if (kind == u"!")
        return ReadBooleanField(extra.text).value_or(false);
    return ReadWholeTextField(extra.text);
}

QJsonObject RecordJson(const TRequestRecord& record) {
    QJsonObject object;
    for (int index = 0; index < kRequestFieldCount; ++index) {
        const auto field = static_cast<RequestField>(index);
        const FieldDefinition& definition = Definition(field);
        object[definition.name.toLower()] = FieldJson(definition.kind, record, field);
    }
    for (const ExtraFieldText& extra : record.ExtraFields())
        object[DeclaredFieldName(extra.declaration).toLower()] = ExtraJson(extra);
    return object;
}

} // namespace

int ListCommand(const CommandArgs& args) {
    const bool json = args.size() == 2 && args[1] == kJsonFlag;
    if (args.size() != 1 && !json) {
        std::fputs("usage: corvanel-cli list FILE.Req [--json]\n", stderr);
        return 2;
    }
    const QString path = QString::fromLocal8Bit(args.front().c_str());
    if (!QFileInfo::exists(path)) {
        std::fprintf(stderr, "corvanel-cli: %s: no such file\n", args.front().c_str());
        return 1;
    }
    TRequestTable table;
    try {
        if (const QString warning = table.LoadFromFile(path); !warning.isEmpty())
            std::fprintf(stderr, "corvanel-cli: %s\n", warning.toUtf8().constData());
    } catch (const RequestFileError& error) {
        std::fprintf(stderr, "corvanel-cli: %s\n", error.what());
        return 1;
    }
    if (json) {
        QJsonArray requests;
        for (const TRequestRecord& record : table.Records())
            requests.append(RecordJson(record));
        PrintJson(QJsonObject{{"requests", requests}});
        return 0;
    }
    for (const TRequestRecord& record : table.Records())
        PrintRecord(record);
    return 0;
}
