#include "requests/request_record.h"

#include "requests/field_text.h"

#include <QStringList>
#include <optional>
#include <stdexcept>

namespace {

FieldDefinition ParseDefinition(const QString& entry) {
    FieldDefinition definition;
    const qsizetype colon = entry.indexOf(u':');
    definition.name = entry.left(colon);
    const QString kind = colon < 0 ? QString() : entry.mid(colon + 1);
    const QChar letter = kind.isEmpty() ? u'$' : kind.front();
    switch (letter.unicode()) {
    case u'%':
        definition.kind = FieldKind::Integer;
        break;
    case u'&':
        definition.kind = FieldKind::Float;
        break;
    case u'@':
        definition.kind = FieldKind::DateTime;
        break;
    case u'!':
        definition.kind = FieldKind::Boolean;
        break;
    default:
        definition.kind = FieldKind::Text;
        const QString digits = letter == u'$' ? kind.mid(1) : kind;
        definition.width = digits.isEmpty() ? 80 : digits.toInt();
    }
    return definition;
}

const std::array<FieldDefinition, kRequestFieldCount>& Definitions() {
    static const auto definitions = [] {
        std::array<FieldDefinition, kRequestFieldCount> parsed;
        const QStringList entries = QString::fromLatin1(kRequestFieldDefinition).split(u',');
        for (std::size_t i = 0; i < parsed.size(); ++i)
            parsed[i] = ParseDefinition(entries.at(static_cast<qsizetype>(i)));
        return parsed;
    }();
    return definitions;
}

// The value's text form as it is written, or the empty text when there is no value.
template <typename Value, typename Format>
QString Reformat(const std::optional<Value>& value, Format format) {
    return value ? format(*value) : QString();
}

} // namespace

const FieldDefinition& Definition(RequestField field) {
    return Definitions()[static_cast<std::size_t>(field)];
}

RequestField FieldByName(const QString& name) {
    const auto& definitions = Definitions();
    for (std::size_t i = 0; i < definitions.size(); ++i) {
        if (definitions[i].name == name)
            return static_cast<RequestField>(i);
    }
    throw std::invalid_argument("unknown request field: " + name.toStdString());
}

QString TRequestRecord::AsString(RequestField field) const {
    const FieldText& text = Text(field);
    switch (Definition(field).kind) {
    case FieldKind::Text:
        return ReadTextField(text, Definition(field).width);
    case FieldKind::Integer:
        return Reformat(ReadIntegerField(text), IntegerFieldText);
    case FieldKind::Float:
        return Reformat(ReadFloatField(text), FloatFieldText);
    case FieldKind::Boolean:
        return Reformat(ReadBooleanField(text), BooleanFieldText);
    case FieldKind::DateTime:
        return Reformat(ReadDateTimeField(text), DateTimeFieldText);
    }
    return QString();
}

int TRequestRecord::AsInteger(RequestField field) const {
    return ReadIntegerField(Text(field)).value_or(0);
}

double TRequestRecord::AsFloat(RequestField field) const {
    return ReadFloatField(Text(field)).value_or(0.0);
}

bool TRequestRecord::AsBoolean(RequestField field) const {
    return ReadBooleanField(Text(field)).value_or(false);
}

QDateTime TRequestRecord::AsDateTime(RequestField field) const {
    return ReadDateTimeField(Text(field)).value_or(QDateTime());
}

bool TRequestRecord::IsNull(RequestField field) const {
    // A value of the other kinds always has a text; only a text field can hold "" as a value.
    return Definition(field).kind == FieldKind::Text ? Text(field).trimmed().isEmpty()
                                                     : AsString(field).isEmpty();
}

void TRequestRecord::SetString(RequestField field, const QString& value) {
    const FieldDefinition& definition = Definition(field);
    if (definition.kind == FieldKind::Text) {
        SetText(field, TextFieldText(value, definition.width));
        return;
    }
    // A text handed to a field of another kind is stored as that kind's value would be read.
    TRequestRecord parsed;
    parsed.SetText(field, value);
    SetText(field, parsed.AsString(field));
}

void TRequestRecord::SetTyped(RequestField field, FieldKind kind, const QString& text) {
    if (Definition(field).kind == kind)
        SetText(field, text);
    else
        SetString(field, text);
}

void TRequestRecord::SetInteger(RequestField field, int value) {
    SetTyped(field, FieldKind::Integer, IntegerFieldText(value));
}

void TRequestRecord::SetFloat(RequestField field, double value) {
    SetTyped(field, FieldKind::Float, FloatFieldText(value));
}

void TRequestRecord::SetBoolean(RequestField field, bool value) {
    SetTyped(field, FieldKind::Boolean, BooleanFieldText(value));
}

void TRequestRecord::SetDateTime(RequestField field, const QDateTime& value) {
    SetTyped(field, FieldKind::DateTime, DateTimeFieldText(value));
}

void TRequestRecord::Clear(RequestField field) {
    texts_[Index(field)].clear();
}

QString TRequestRecord::Line() const {
    QString line;
    for (std::size_t i = 0; i < texts_.size(); ++i) {
        if (i > 0)
            line += u',';
        line += texts_[i];
    }
    return line;
}

void ClearOutcome(TRequestRecord& record) {
    for (const RequestField field :
         {RequestField::RESULT, RequestField::RESULT_MSG, RequestField::DATA,
          RequestField::LAST_CHANGE, RequestField::RESPONSE_TIME})
        record.Clear(field);
}

QString DeclaredFieldName(const QString& declaration) {
    return declaration.section(u':', 0, 0).trimmed();
}

qsizetype TRequestRecord::ExtraIndex(const QString& name) const {
    for (qsizetype i = 0; i < extras_.size(); ++i) {
        if (DeclaredFieldName(extras_[i].declaration).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

FieldText TRequestRecord::ExtraText(const QString& name) const {
    const qsizetype index = ExtraIndex(name);
    return index < 0 ? FieldText() : extras_[index].text;
}

void TRequestRecord::SetExtraText(const QString& declaration, const FieldText& text) {
    const qsizetype index = ExtraIndex(DeclaredFieldName(declaration));
    if (index < 0) {
        if (!text.isEmpty())
            extras_.append({declaration, text});
    } else if (text.isEmpty()) {
        extras_.removeAt(index);
    } else {
        extras_[index].text = text;
    }
}
