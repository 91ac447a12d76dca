#include "requests/request_editor.h"

#include "platform/translation.h"
#include "requests/field_ranges.h"
#include "requests/function_codes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

namespace {

struct FunctionRule {
    int maximumLength;
    bool length;
    bool value;
    bool bit;
    bool swap;
};

// Indexed by function position.
constexpr std::array<FunctionRule, kFunctionCount> kRules{{
    {250, true, false, false, false}, // ReadCoilStatus
    {250, true, false, false, false}, // ReadInputStatus
    {125, true, false, false, true},  // ReadNHoldingRegister
    {125, true, false, false, true},  // ReadNInputRegister
    {250, false, false, true, false}, // WriteCoil
    {125, false, true, false, true},  // Write1Register
    {250, true, false, true, false},  // WriteNCoil
    {125, true, true, false, true},   // WriteNRegister
    {125, true, true, false, true},   // ReadWriteNRegister
    {125, false, false, false, false}, // MaskWriteRegister
    {125, false, false, false, false}, // ReadDeviceId
    {125, false, true, false, false},  // Diagnostics
    {125, false, false, false, false}, // ReportServerId
    {125, false, false, false, false}, // ReadExceptionStatus
}};

bool IsCoilWrite(int position) {
    return position == mbfcWriteCoil || position == mbfcWriteNCoil;
}

} // namespace

TRequestEditor::TRequestEditor() {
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
    VarLengthEdit.SetMaximum(rule.maximumLength);
    VarLengthEdit.SetEnabled(rule.length);
    ValueEdit.SetEnabled(rule.value);
    BitCBox.enabled = rule.bit;
    SwapCBox.enabled = rule.swap;
}

std::optional<TNumberRefusal> TRequestEditor::NumberRefusal() const {
    const std::pair<const TNumberField*, LaterText> fields[] = {
        {&IPPortEdit, TranslateLater("Port")},
        {&SlaveAdrEdit, TranslateLater("Slave")},
        {&VarAdrEdit, TranslateLater("Address")},
        {&VarLengthEdit, TranslateLater("Length")},
    };
    for (const auto& [field, name] : fields) {
        if (!field->Enabled() || (field == &IPPortEdit && !ipPanelVisible_))
            continue;
        if (std::optional<QString> refusal = field->Refusal(Translate(name)))
            return TNumberRefusal{field, std::move(*refusal)};
    }
    if (std::optional<QString> refusal = ValueRefusal())
        return TNumberRefusal{&ValueEdit, std::move(*refusal)};
    return std::nullopt;
}

// A kept register value is written by the run's rule whatever it is; a kept coil value must be
// a bit, or the user clicks the box; a typed value lies in the field's range.
std::optional<QString> TRequestEditor::ValueRefusal() const {
    if (KeepsStoredValue()) {
        if (!IsCoilWrite(function_))
            return std::nullopt;
        return OutOfRange(Translate("Value"), static_cast<qint64>(std::trunc(*storedValue_)),
                          kCoilValueRange);
    }
    if (!ValueEdit.Enabled())
        return std::nullopt;
    return ValueEdit.Refusal(Translate("Value"));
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

double TRequestEditor::ValueToWrite() const {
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
    if (NeedsFunction() || NeedsIpAddress() || NumberRefusal())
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
    for (TNumberField* field : {&IPPortEdit, &SlaveAdrEdit, &VarAdrEdit, &VarLengthEdit})
        field->SetValue(field->Value());
    // A kept value shows as stored ("70000"), never as the field's limit.
    if (!KeepsStoredValue())
        ValueEdit.SetValue(ValueEdit.Value());
    IPAdrEdit.ShowAddress();
}

void TRequestEditor::LoadFromRecord(const TRequestRecord& record) {
    // A record's address the field cannot store ("", "10.0.0") leaves the field with the address
    // it stores, which "Ok" then gives the record.
    IPAdrEdit.SetAddress(record.AsString(RequestField::IP));
    SelectFunction(RequestFunctionPosition(record.AsString(RequestField::FUNCTION)));
    const auto show = [&record](TNumberField& field, RequestField from) {
        field.SetText(QString::number(record.AsInteger(from)));
    };
    show(IPPortEdit, RequestField::PORT);
    show(SlaveAdrEdit, RequestField::SLAVE);
    show(VarAdrEdit, RequestField::ADDRESS);
    show(VarLengthEdit, RequestField::LENGTH);
    SwapCBox.checked = record.AsBoolean(RequestField::SWAP);
    ShowStoredValue(record.AsFloat(RequestField::VALUE), record.AsString(RequestField::VALUE));
    NameEdit = record.AsString(RequestField::NAME);
    NameResult = record.AsString(RequestField::NAME_RESULT);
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
}
