#include "requests/function_parameters.h"

#include "platform/number_refusal.h"
#include "platform/translation.h"
#include "requests/field_text.h"
#include "requests/function_codes.h"

#include <array>

namespace {

constexpr qint64 kWordMax = 0xFFFF;
constexpr qint64 kFirstCounterSubFunction = 0x0A;
constexpr qint64 kLastCounterSubFunction = 0x12;

struct IntegerParameter {
    const char* declaration;
    LaterText label;
    qint64 FunctionParameters::*value;
    qint64 min;
    qint64 max;
    bool (*usedBy)(int function);
    // A parameter whose default would send to a target nobody named: it must be given.
    bool required = false;
};

const std::array<IntegerParameter, 6> kIntegerParameters{{
    {kWriteAddressDeclaration, TranslateLater("Write address"), &FunctionParameters::writeAddress,
     0, kWordMax, UsesWriteAddress, true},
    {kAndMaskDeclaration, TranslateLater("AND mask"), &FunctionParameters::andMask, 0, kWordMax,
     UsesMasks},
    {kOrMaskDeclaration, TranslateLater("OR mask"), &FunctionParameters::orMask, 0, kWordMax,
     UsesMasks},
    {kSubFunctionDeclaration, TranslateLater("Sub-function"), &FunctionParameters::subFunction, 0,
     kLastCounterSubFunction, UsesSubFunction},
    {kDeviceIdCodeDeclaration, TranslateLater("Read device id code"),
     &FunctionParameters::deviceIdCode, 1, 4, UsesDeviceId},
    {kObjectIdDeclaration, TranslateLater("Object id"), &FunctionParameters::objectId, 0, 255,
     UsesDeviceId},
}};

bool IsSentSubFunction(qint64 sub) {
    return sub == 0 || (sub >= kFirstCounterSubFunction && sub <= kLastCounterSubFunction);
}

} // namespace

QString MissingParameterText(const QString& label) {
    return Translate("%1 is missing").arg(label);
}

bool UsesWriteAddress(int function) {
    return function == mbfcReadWriteNRegister;
}

bool UsesMasks(int function) {
    return function == mbfcMaskWriteRegister;
}

bool UsesSubFunction(int function) {
    return function == mbfcDiagnostics;
}

bool UsesDeviceId(int function) {
    return function == mbfcReadDeviceId;
}

bool CanBroadcast(int function) {
    return IsWriteFunction(function) || function == mbfcMaskWriteRegister;
}

FunctionParameters ReadFunctionParameters(const TRequestRecord& record) {
    return ReadFunctionParameters(record,
                                  RequestFunctionPosition(record.AsString(RequestField::FUNCTION)));
}

FunctionParameters ReadFunctionParameters(const TRequestRecord& record, int function) {
    FunctionParameters parameters;
    for (const IntegerParameter& parameter : kIntegerParameters) {
        if (!parameter.usedBy(function))
            continue;
        const QString text = record.ExtraText(DeclaredFieldName(parameter.declaration));
        if (StripBlanks(text).isEmpty()) {
            if (parameter.required && parameters.missing.isEmpty())
                parameters.missing = MissingParameterText(Translate(parameter.label));
            continue;
        }
        if (const std::optional<int> value = ReadIntegerField(text))
            parameters.*parameter.value = *value;
        else if (parameters.unreadable.isEmpty())
            parameters.unreadable =
                TypedNumberRefusal(Translate(parameter.label), ShownInMessage(text), parameter.min,
                                   parameter.max)
                    .value_or(QString());
    }
    parameters.broadcast =
        ReadBooleanField(record.ExtraText(DeclaredFieldName(kBroadcastDeclaration)))
            .value_or(false);
    return parameters;
}

void StoreFunctionParameters(TRequestRecord& record, int function,
                             const FunctionParameters& parameters) {
    for (const IntegerParameter& parameter : kIntegerParameters) {
        const bool used = parameter.usedBy(function);
        record.SetExtraText(parameter.declaration,
                            used ? IntegerFieldText(static_cast<int>(parameters.*parameter.value))
                                 : QString());
    }
    const bool broadcast = parameters.broadcast && CanBroadcast(function);
    record.SetExtraText(kBroadcastDeclaration, broadcast ? BooleanFieldText(true) : QString());
}

std::optional<QString> FunctionParameterError(int function, const FunctionParameters& parameters) {
    if (parameters.broadcast && !CanBroadcast(function))
        return Translate("Only a write can be broadcast");
    for (const IntegerParameter& parameter : kIntegerParameters) {
        if (!parameter.usedBy(function))
            continue;
        if (!parameters.unreadable.isEmpty())
            return parameters.unreadable;
        if (!parameters.missing.isEmpty())
            return parameters.missing;
        const qint64 value = parameters.*parameter.value;
        if (value < parameter.min || value > parameter.max)
            return OutOfRangeText(Translate(parameter.label), value, parameter.min, parameter.max);
    }
    if (UsesSubFunction(function) && !IsSentSubFunction(parameters.subFunction))
        return Translate("Sub-function %1 is not sent (0, or 10 to 18)")
            .arg(parameters.subFunction);
    return std::nullopt;
}

QString SubFunctionName(qint64 subFunction) {
    static const std::array<LaterText, 9> kCounters{{
        TranslateLater("Clear counters and diagnostic register"),
        TranslateLater("Bus message count"),
        TranslateLater("Bus communication error count"),
        TranslateLater("Bus exception error count"),
        TranslateLater("Server message count"),
        TranslateLater("Server no response count"),
        TranslateLater("Server NAK count"),
        TranslateLater("Server busy count"),
        TranslateLater("Bus character overrun count"),
    }};
    if (subFunction == 0)
        return Translate("Return query data");
    if (!IsSentSubFunction(subFunction))
        return {};
    return Translate(kCounters[static_cast<std::size_t>(subFunction - kFirstCounterSubFunction)]);
}

QString DeviceIdCodeName(qint64 code) {
    static const std::array<LaterText, 4> kNames{{
        TranslateLater("Basic"),
        TranslateLater("Regular"),
        TranslateLater("Extended"),
        TranslateLater("One object"),
    }};
    if (code < 1 || code > 4)
        return {};
    return Translate(kNames[static_cast<std::size_t>(code - 1)]);
}
