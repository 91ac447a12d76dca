#pragma once

#include <QDateTime>
#include <QString>
#include <array>

// The sixteen fields of a request, in the column order of every request file.
enum class RequestField {
    ID,
    IP,
    PORT,
    SLAVE,
    FUNCTION,
    ADDRESS,
    LENGTH,
    VALUE,
    RESULT,
    RESULT_MSG,
    DATA,
    NAME,
    NAME_RESULT,
    LAST_CHANGE,
    SWAP,
    RESPONSE_TIME,
};

inline constexpr int kRequestFieldCount = 16;

// The table's field declarations, also the first line of every request file.
inline constexpr const char* kRequestFieldDefinition =
    "ID:@,IP,PORT:%,SLAVE:%,FUNCTION,ADDRESS:%,LENGTH:%,VALUE:&,RESULT:%,RESULT_MSG:$255,"
    "DATA:$4000,NAME:$40,NAME_RESULT:$4000,LAST_CHANGE:$4000,SWAP:!,RESPONSE_TIME:$16";

enum class FieldKind { Text, Integer, Float, Boolean, DateTime };

struct FieldDefinition {
    QString name;
    FieldKind kind = FieldKind::Text;
    int width = 0; // text fields only
};

const FieldDefinition& Definition(RequestField field);
// The field named `name` (exact name); throws std::invalid_argument for an unknown name,
// which is a programming error.
RequestField FieldByName(const QString& name);

// The text a field holds in the record's line. The empty text is "no value".
using FieldText = QString;

// A field beyond the sixteen, as a request file declares it after them in its field-definition
// line ("WRITE_AS:$16"), and the text the record holds in its column.
struct ExtraFieldText {
    QString declaration;
    FieldText text;
    bool operator==(const ExtraFieldText&) const = default;
};

// The name of a declared field: its declaration up to the ":" of its type.
QString DeclaredFieldName(const QString& declaration);

// One request: the texts of its sixteen fields, exactly as they stand in its file line, and of
// the declared fields beyond them that it uses. Every value goes through its text form, so it
// round-trips as it would through a file.
class TRequestRecord {
public:
    QString AsString(RequestField field) const;
    int AsInteger(RequestField field) const;
    double AsFloat(RequestField field) const;
    bool AsBoolean(RequestField field) const;
    QDateTime AsDateTime(RequestField field) const; // invalid when there is no date
    bool IsNull(RequestField field) const;

    void SetString(RequestField field, const QString& value);
    void SetInteger(RequestField field, int value);
    void SetFloat(RequestField field, double value);
    void SetBoolean(RequestField field, bool value);
    void SetDateTime(RequestField field, const QDateTime& value);
    void Clear(RequestField field);

    // The opaque value: the field text, which also carries the absence of a value.
    const FieldText& Text(RequestField field) const { return texts_[Index(field)]; }
    void SetText(RequestField field, const FieldText& text) { texts_[Index(field)] = text; }

    // The record's line: the sixteen field texts joined by ",".
    QString Line() const;

    // The fields beyond the sixteen that hold a text, in the order they were set. Fields the
    // program does not know are kept as read, so that a save writes them back.
    const QList<ExtraFieldText>& ExtraFields() const { return extras_; }
    // The text of the declared field named `name` (letter case ignored); empty when unused.
    FieldText ExtraText(const QString& name) const;
    // Sets the text of the field declared as `declaration`; an empty text removes it.
    void SetExtraText(const QString& declaration, const FieldText& text);

    bool operator==(const TRequestRecord&) const = default;

private:
    static std::size_t Index(RequestField field) { return static_cast<std::size_t>(field); }
    // Stores `text` when the field is of `kind`, else converts it as a text handed to the field.
    void SetTyped(RequestField field, FieldKind kind, const QString& text);
    // Where the declared field named `name` (letter case ignored) stands in `extras_`; -1 when
    // the record does not use it.
    qsizetype ExtraIndex(const QString& name) const;

    std::array<FieldText, kRequestFieldCount> texts_;
    QList<ExtraFieldText> extras_;
};

// Empties what a run stores in a record (result, message, data, change stamps, response time),
// leaving what the user wrote.
void ClearOutcome(TRequestRecord& record);
