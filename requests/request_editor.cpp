#include "requests/request_editor.h"

#include "platform/translation.h"
#include "requests/field_ranges.h"
#include "requests/field_text.h"
#include "requests/function_codes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

namespace {

struct FunctionRule {
    bool length;
    bool value;
    bool bit;
    bool swap;
};

// Indexed by function position.
constexpr std::array<FunctionRule, kFunctionCount> kRules{{
    {true, false, false, false},  // ReadCoilStatus
    {true, false, false, false},  // ReadInputStatus
    {true, false, false, true},   // ReadNHoldingRegister
    {true, false, false, true},   // ReadNInputRegister
    {false, false, true, false},  // WriteCoil
    {false, true, false, true},   // Write1Register
    {true, false, true, false},   // WriteNCoil
    {true, true, false, true},    // WriteNRegister
    {true, true, false, true},    // ReadWriteNRegister: reads LENGTH, writes VALUE
    {false, false, false, false}, // MaskWriteRegister
    {false, false, false, false}, // ReadDeviceId
    {false, true, false, false},  // Diagnostics: VALUE is the echoed word
    {false, false, false, false}, // ReportServerId
    {false, false, false, false}, // ReadExceptionStatus
}};

bool IsCoilWrite(int position) {
    return position == mbfcWriteCoil || position == mbfcWriteNCoil;
}

// A stored parameter that is there but no number, which the field shows as stored.
bool Unreadable(const TRequestRecord& record, const char* declaration) {
    const QString stored = record.ExtraText(DeclaredFieldName(declaration));
    return !StripBlanks(stored).isEmpty() && !ReadIntegerField(stored);
}

void ShowParameter(TNumberField& field, const TRequestRecord& record, const char* declaration,
                   qint64 value, bool used) {
    field.ShowStored(used && Unreadable(record, declaration)
                         ? record.ExtraText(DeclaredFieldName(declaration))
                         : field.Shown(static_cast<int>(value)));
}

} // namespace

TRequestEditor::TRequestEditor() {
    // A read/write writes where the user says: the field has no default to send to.
    WriteAdrEdit.ShowStored(QString());
    SelectFunction(mbfcReadCoilStatus);
}

int TRequestEditor::EditIPReq() {
    return Show(true);
}

int TRequestEditor::EditCOMReq() {
    return Show(false);
}

int TRequestEditor::Show(bool ipPanelVisible) {
    if (!view_)
        throw std::logic_error("request editor has no window");
    ipPanelVisible_ = ipPanelVisible;
    modalResult_ = kModalCancel; // closing the window by its frame cancels
    view_->Execute();
    return modalResult_;
}

void TRequestEditor::SelectFunction(int position) {
    function_ = position >= 0 && position < kFunctionCount ? position : kNoFunction;
    // Another function gives the value another meaning: from now on the fields hold it.
    storedValue_.reset();
    unreadableChoice_.reset();
    KeepOfferedWriteAs();
    ApplyFunctionRules();
}

void TRequestEditor::ApplyFunctionRules() {
    EnableFunctionFields();
    VarLengthEdit.SetValue(VarLengthEdit.Value());
}

void TRequestEditor::EnableFunctionFields() {
    if (function_ == kNoFunction) {
        VarLengthEdit.SetEnabled(true);
        SwapCBox.enabled = false;
        return;
    }
    const FunctionRule& rule = kRules[function_];
    VarAdrEdit.SetEnabled(UsesAddress(function_));
    VarLengthEdit.SetMaximum(static_cast<int>(LengthRange(function_).max));
    VarLengthEdit.SetEnabled(rule.length);
    // Of the diagnostics only "Return query data" sends a data word.
    const bool sendsValue =
        rule.value && (!UsesSubFunction(function_) || SubFunctionCBox.value == 0);
    ValueEdit.SetEnabled(sendsValue || IsTypedWrite());
    BitCBox.enabled = rule.bit && !IsTypedWrite();
    SwapCBox.enabled = rule.swap;
    WriteAsCBox.enabled = !WriteAsItems().empty();
    WriteAdrEdit.SetEnabled(UsesWriteAddress(function_));
    AndMaskEdit.SetEnabled(UsesMasks(function_));
    OrMaskEdit.SetEnabled(UsesMasks(function_));
    SubFunctionCBox.enabled = UsesSubFunction(function_);
    DeviceIdCodeCBox.enabled = UsesDeviceId(function_);
    ObjectIdEdit.SetEnabled(UsesDeviceId(function_));
    BroadcastCBox.enabled = CanBroadcast(function_);
}

std::vector<TListItem<QString>> TRequestEditor::WriteAsItems() const {
    if (!TakesValueFormat(function_) && !TakesValueList(function_))
        return {};
    std::vector<TListItem<QString>> items{{QString(), Translate("Value")}};
    if (TakesValueList(function_))
        items.push_back({QString::fromLatin1(kWriteAsList), Translate("List of values")});
    if (TakesValueFormat(function_)) {
        for (const QString& name : formats_.names)
            items.push_back({name, name});
    }
    return items;
}

std::optional<QString> TRequestEditor::OfferedWriteAs(const QString& writeAs) const {
    for (const TListItem<QString>& item : WriteAsItems()) {
        if (item.value.compare(writeAs, Qt::CaseInsensitive) == 0)
            return item.value;
    }
    return std::nullopt;
}

void TRequestEditor::KeepOfferedWriteAs() {
    WriteAsCBox.value = OfferedWriteAs(WriteAsCBox.value).value_or(QString());
}

void TRequestEditor::SelectWriteAs(const QString& writeAs) {
    if (writeAs == WriteAsCBox.value)
        return;
    WriteAsCBox.value = writeAs;
    KeepOfferedWriteAs();
    // The value field's text now means something else: the field holds it from now on.
    storedValue_.reset();
    EnableFunctionFields();
}

bool TRequestEditor::IsTypedWrite() const {
    return (TakesValueFormat(function_) || TakesValueList(function_)) &&
           !WriteAsCBox.value.isEmpty();
}

std::optional<QString> TRequestEditor::WriteRangeText() const {
    if (!IsTypedWrite())
        return std::nullopt;
    if (IsListWrite(WriteAsCBox.value)) {
        return IsCoilWrite(function_) ? Translate("0 or 1 each, as 1|0|1")
                                      : Translate("-32768 to 65535 each, as 1|2|3");
    }
    if (!formats_.rangeText)
        return QString();
    return formats_.rangeText(WriteAsCBox.value);
}

TypedWrite TRequestEditor::TypedWriteToStore() const {
    if (!IsTypedWrite())
        return {};
    QString value = ValueEdit.Text();
    if (IsListWrite(WriteAsCBox.value))
        value.replace(QLatin1Char(','), QLatin1Char('|'));
    return {WriteAsCBox.value, value};
}

std::vector<TListItem<qint64>> TRequestEditor::SubFunctionItems() {
    std::vector<TListItem<qint64>> items;
    for (qint64 sub = 0; sub <= 0x12; ++sub) {
        const QString name = SubFunctionName(sub);
        if (!name.isEmpty())
            items.push_back({sub, QStringLiteral("%1 %2").arg(sub).arg(name)});
    }
    return items;
}

std::vector<TListItem<qint64>> TRequestEditor::DeviceIdCodeItems() {
    std::vector<TListItem<qint64>> items;
    for (qint64 code = 1; code <= 4; ++code)
        items.push_back({code, QStringLiteral("%1 %2").arg(code).arg(DeviceIdCodeName(code))});
    return items;
}

void TRequestEditor::SelectSubFunction(qint64 subFunction) {
    SubFunctionCBox.value = subFunction;
    unreadableChoice_.reset();
    EnableFunctionFields();
}

void TRequestEditor::SelectDeviceIdCode(qint64 code) {
    DeviceIdCodeCBox.value = code;
    unreadableChoice_.reset();
}

FunctionParameters TRequestEditor::Parameters() const {
    FunctionParameters parameters;
    parameters.writeAddress = WriteAdrEdit.Value();
    parameters.andMask = AndMaskEdit.Value();
    parameters.orMask = OrMaskEdit.Value();
    parameters.subFunction = SubFunctionCBox.value;
    parameters.deviceIdCode = DeviceIdCodeCBox.value;
    parameters.objectId = ObjectIdEdit.Value();
    parameters.broadcast = BroadcastCBox.checked && CanBroadcast(function_);
    parameters.unreadable = unreadableChoice_.value_or(QString());
    return parameters;
}

std::optional<QString> TRequestEditor::ParameterRefusal() const {
    if (function_ == kNoFunction)
        return std::nullopt;
    return FunctionParameterError(function_, Parameters());
}

// The number fields "Ok" checks in this order, before the value, each with its name.
std::array<std::pair<const TNumberField*, LaterText>, 8> TRequestEditor::NamedNumberFields() const {
    return {{
        {&IPPortEdit, TranslateLater("Port")},
        {&SlaveAdrEdit, TranslateLater("Slave")},
        {&VarAdrEdit, TranslateLater("Address")},
        {&VarLengthEdit, TranslateLater("Length")},
        {&WriteAdrEdit, TranslateLater("Write address")},
        {&AndMaskEdit, TranslateLater("AND mask")},
        {&OrMaskEdit, TranslateLater("OR mask")},
        {&ObjectIdEdit, TranslateLater("Object id")},
    }};
}

std::optional<TNumberRefusal> TRequestEditor::NumberRefusal() const {
    for (const auto& [field, name] : NamedNumberFields()) {
        if (std::optional<QString> refusal = NumberFieldRefusal(*field))
            return TNumberRefusal{field, std::move(*refusal)};
    }
    if (std::optional<QString> refusal = ValueRefusal())
        return TNumberRefusal{&ValueEdit, std::move(*refusal)};
    return std::nullopt;
}

std::optional<QString> TRequestEditor::NumberFieldRefusal(const TNumberField& field) const {
    if (&field == &ValueEdit)
        return ValueRefusal();
    if (!field.Enabled() || (&field == &IPPortEdit && !ipPanelVisible_))
        return std::nullopt;
    for (const auto& [named, name] : NamedNumberFields()) {
        if (named == &field)
            return field.Refusal(Translate(name));
    }
    return std::nullopt;
}

// A kept value must be one the run sends: a bit for a coil (or the user clicks the box), a
// whole number from -32768 to 65535 for a register; a typed value lies in the field's range.
std::optional<QString> TRequestEditor::ValueRefusal() const {
    if (IsTypedWrite())
        return TypedWriteRefusal();
    if (KeepsStoredValue()) {
        if (IsCoilWrite(function_))
            return OutOfRange(Translate("Value"), static_cast<qint64>(std::trunc(*storedValue_)),
                              kCoilValueRange);
        if (!ValueEdit.Enabled())
            return std::nullopt;
        // What "Ok" would store: the whole number shown, or the value as stored.
        return RegisterValueError(Translate("Value"), ValueToWrite());
    }
    if (!ValueEdit.Enabled())
        return std::nullopt;
    return ValueEdit.Refusal(Translate("Value"));
}

std::optional<QString> TRequestEditor::TypedWriteRefusal() const {
    if (!formats_.refusal)
        return std::nullopt;
    const std::optional<QString> refusal = formats_.refusal(function_, TypedWriteToStore());
    // The encoder speaks of the value alone; the user needs the field and the format too.
    if (!refusal)
        return std::nullopt;
    return Translate("%1 (%2): %3").arg(Translate("Value"), WriteAsCBox.value, *refusal);
}

bool TRequestEditor::KeepsStoredValue() const {
    return storedValue_ && !ValueEdit.Typed() && !BitCBox.touched;
}

void TRequestEditor::ForgetStoredValueIfChanged() {
    if (!KeepsStoredValue())
        storedValue_.reset();
}

std::optional<int> TRequestEditor::ValueFieldInteger(double value) const {
    const double truncated = std::trunc(value);
    if (!std::isfinite(truncated) || truncated < ValueEdit.Minimum() ||
        truncated > ValueEdit.Maximum())
        return std::nullopt;
    return static_cast<int>(truncated);
}

bool TRequestEditor::HoldsTextOfNoValue() const {
    const bool sendsValue = ValueEdit.Enabled() || BitCBox.enabled;
    bool number = false;
    ValueEdit.Text().trimmed().toLongLong(&number);
    return !sendsValue && !KeepsStoredValue() && !number;
}

double TRequestEditor::ValueToWrite() const {
    // A typed write sends its own value; VALUE stays at rest.
    if (IsTypedWrite() || HoldsTextOfNoValue())
        return 0;
    if (KeepsStoredValue()) {
        const std::optional<int> shown =
            IsCoilWrite(function_) ? std::nullopt : ValueFieldInteger(*storedValue_);
        return shown ? *shown : *storedValue_;
    }
    if (IsCoilWrite(function_))
        return BitCBox.checked ? 1 : 0;
    return ValueEdit.Value();
}

bool TRequestEditor::Confirm() {
    if (NeedsFunction() || NeedsIpAddress() || NumberRefusal() || ParameterRefusal() ||
        ConnectionRefusal() || ExpectationRefusal())
        return false;
    ForgetStoredValueIfChanged();
    ApplyFunctionRules();
    if (BitCBox.enabled && !KeepsStoredValue())
        ValueEdit.SetValue(BitCBox.checked ? 1 : 0);
    ShowStoredValues();
    modalResult_ = kModalOk;
    return true;
}

void TRequestEditor::Cancel() {
    ForgetStoredValueIfChanged();
    ShowStoredValues();
    modalResult_ = kModalCancel;
}

void TRequestEditor::ShowStoredValues() {
    for (TNumberField* field : {&IPPortEdit, &SlaveAdrEdit, &VarAdrEdit, &VarLengthEdit,
                                &WriteAdrEdit, &AndMaskEdit, &OrMaskEdit, &ObjectIdEdit}) {
        // An empty write address stays empty, for a read/write to ask for one.
        if (field != &WriteAdrEdit || !field->Text().trimmed().isEmpty())
            field->SetValue(field->Value());
    }
    // A kept value shows as stored ("70000"), never as the field's limit; a typed write's
    // value is a text of its own.
    if (!IsTypedWrite() && HoldsTextOfNoValue())
        ValueEdit.SetValue(0);
    else if (!KeepsStoredValue() && !IsTypedWrite())
        ValueEdit.SetValue(ValueEdit.Value());
    IPAdrEdit.ShowAddress();
}

void TRequestEditor::LoadFromRecord(const TRequestRecord& record) {
    // A record's address the field cannot store ("", "10.0.0") leaves the field with the address
    // it stores, which "Ok" then gives the record.
    IPAdrEdit.SetAddress(record.AsString(RequestField::IP));
    WriteAsCBox.value.clear();
    SelectFunction(RequestFunctionPosition(record.AsString(RequestField::FUNCTION)));
    const auto show = [&record](TNumberField& field, RequestField from) {
        field.SetText(QString::number(record.AsInteger(from)));
    };
    show(IPPortEdit, RequestField::PORT);
    SetConnection(ReadDeviceConnection(record));
    show(SlaveAdrEdit, RequestField::SLAVE);
    show(VarAdrEdit, RequestField::ADDRESS);
    show(VarLengthEdit, RequestField::LENGTH);
    SwapCBox.checked = record.AsBoolean(RequestField::SWAP);
    ShowStoredValue(record.AsFloat(RequestField::VALUE), record.AsString(RequestField::VALUE));
    LoadExtraFields(record, function_);
    NameEdit = record.AsString(RequestField::NAME);
    NameResult = record.AsString(RequestField::NAME_RESULT);
    if (expectationRules_.read)
        Expectations = expectationRules_.read(record);
    EnableFunctionFields();
}

void TRequestEditor::LoadExtraFields(const TRequestRecord& record, int function) {
    const FunctionParameters parameters = ReadFunctionParameters(record, function);
    ShowParameter(WriteAdrEdit, record, kWriteAddressDeclaration, parameters.writeAddress,
                  UsesWriteAddress(function));
    if (!UsesWriteAddress(function) || !parameters.missing.isEmpty())
        WriteAdrEdit.ShowStored(QString());
    ShowParameter(AndMaskEdit, record, kAndMaskDeclaration, parameters.andMask,
                  UsesMasks(function));
    ShowParameter(OrMaskEdit, record, kOrMaskDeclaration, parameters.orMask, UsesMasks(function));
    ShowParameter(ObjectIdEdit, record, kObjectIdDeclaration, parameters.objectId,
                  UsesDeviceId(function));
    SubFunctionCBox.value = parameters.subFunction;
    DeviceIdCodeCBox.value = parameters.deviceIdCode;
    BroadcastCBox.checked = parameters.broadcast;
    // The lists cannot show a text that is no number: "Ok" says what was stored instead.
    unreadableChoice_.reset();
    if ((UsesSubFunction(function) && Unreadable(record, kSubFunctionDeclaration)) ||
        (UsesDeviceId(function) && Unreadable(record, kDeviceIdCodeDeclaration)))
        unreadableChoice_ = parameters.unreadable;

    const TypedWrite typed = ReadTypedWrite(record);
    WriteAsCBox.value.clear();
    if (!typed.writeAs.isEmpty() && (TakesValueFormat(function) || TakesValueList(function))) {
        // A name no list item has ("float128") stays, for "Ok" to refuse it by name.
        WriteAsCBox.value = OfferedWriteAs(typed.writeAs).value_or(typed.writeAs);
        storedValue_.reset();
        ValueEdit.ShowStored(typed.writeValue);
    }
    EnableFunctionFields();
}

void TRequestEditor::ShowStoredValue(double value, const QString& storedText) {
    storedValue_ = value;
    BitCBox.touched = false;
    if (IsCoilWrite(function_)) {
        // The value field stays as it was: coil writes take the bit.
        BitCBox.checked = std::trunc(value) == 1;
    } else if (const std::optional<int> shown = ValueFieldInteger(value)) {
        ValueEdit.ShowStored(QString::number(*shown));
    } else {
        ValueEdit.ShowStored(storedText);
    }
}

void TRequestEditor::StoreIntoRecord(TRequestRecord& record) const {
    record.SetString(RequestField::IP, IPAdrEdit.Address());
    record.SetInteger(RequestField::PORT, IPPortEdit.Value());
    record.SetInteger(RequestField::SLAVE, SlaveAdrEdit.Value());
    record.SetString(RequestField::FUNCTION, RequestFunctionText(function_));
    record.SetInteger(RequestField::ADDRESS, VarAdrEdit.Value());
    record.SetInteger(RequestField::LENGTH, VarLengthEdit.Value());
    record.SetFloat(RequestField::VALUE, ValueToWrite());
    record.SetBoolean(RequestField::SWAP, SwapCBox.checked);
    record.SetString(RequestField::NAME, NameEdit);
    record.SetString(RequestField::NAME_RESULT, NameResult);
    StoreFunctionParameters(record, function_, Parameters());
    StoreTypedWrite(record, TypedWriteToStore());
    StoreDeviceConnection(record, Connection());
    if (expectationRules_.store)
        expectationRules_.store(record, Expectations);
}

std::vector<TListItem<DeviceSecurity>> TRequestEditor::SecurityItems() {
    return {{DeviceSecurity::AsSetup, Translate("As the TCP setup says")},
            {DeviceSecurity::Plain, Translate("Plain TCP")},
            {DeviceSecurity::Tls, Translate("TLS")}};
}

void TRequestEditor::SetConnection(const DeviceConnection& connection) {
    SecurityCBox.value = connection.security;
    TlsFiles = connection.tls;
    unreadableSecurity_ = connection.unreadable;
}

void TRequestEditor::SelectSecurity(DeviceSecurity security) {
    const bool tlsBefore = SecurityCBox.value == DeviceSecurity::Tls;
    const bool tlsAfter = security == DeviceSecurity::Tls;
    SecurityCBox.value = security;
    unreadableSecurity_.clear();
    const int from = tlsAfter ? kModbusPlainPort : kModbusTlsPort;
    if (tlsBefore != tlsAfter && IPPortEdit.Value() == from && !IPPortEdit.Refusal(QString()))
        IPPortEdit.SetValue(tlsAfter ? kModbusTlsPort : kModbusPlainPort);
}

std::optional<TConnectionRefusal> TRequestEditor::ConnectionRefusal() const {
    if (!ipPanelVisible_)
        return std::nullopt;
    return DeviceConnectionRefusal(Connection());
}

std::optional<TExpectationRefusal> TRequestEditor::ExpectationRefusal() const {
    if (function_ == kNoFunction || !expectationRules_.refusal)
        return std::nullopt;
    return expectationRules_.refusal(Expectations, function_, VarLengthEdit.Value());
}

std::optional<QString>
TRequestEditor::ExpectedNumberRefusal(TExpectationRefusal::Field field) const {
    using Field = TExpectationRefusal::Field;
    if (function_ == kNoFunction || !expectationRules_.refusal)
        return std::nullopt;
    TExpectationFields alone;
    if (field == Field::ExceptionCode)
        alone.exceptionCode = Expectations.exceptionCode;
    else if (field == Field::MaxResponseMs)
        alone.maxResponseMs = Expectations.maxResponseMs;
    const std::optional<TExpectationRefusal> refusal =
        expectationRules_.refusal(alone, function_, VarLengthEdit.Value());
    if (!refusal || refusal->field != field)
        return std::nullopt;
    return refusal->text;
}

bool TRequestEditor::VerifyWriteEnabled() const {
    return IsWriteFunction(function_) || Expectations.verifyWrite;
}

QString TRequestEditor::AddressHint() const {
    const AddressNotation notation =
        addressNotation_ ? addressNotation_() : AddressNotation::Protocol;
    if (notation == AddressNotation::Protocol || !UsesAddress(function_) ||
        VarAdrEdit.Refusal(QString()))
        return {};
    return AddressLabel(notation, function_, VarAdrEdit.Value());
}
