#include "requests/function_codes.h"
#include "requests/function_parameters.h"
#include "requests/request_file.h"

#include <gtest/gtest.h>

namespace {

TRequestRecord RecordOf(int function) {
    TRequestRecord record;
    record.SetString(RequestField::FUNCTION, RequestFunctionText(function));
    return record;
}

FunctionParameters AllSet() {
    FunctionParameters parameters;
    parameters.writeAddress = 300;
    parameters.andMask = 0x00F2;
    parameters.orMask = 0x0025;
    parameters.subFunction = 0x0B;
    parameters.deviceIdCode = 3;
    parameters.objectId = 0x80;
    parameters.broadcast = true;
    return parameters;
}

QStringList ExtraNames(const TRequestRecord& record) {
    QStringList names;
    for (const ExtraFieldText& extra : record.ExtraFields())
        names << DeclaredFieldName(extra.declaration);
    return names;
}

TEST(FunctionParameters, EachFunctionStoresOnlyWhatItUsesAndReadsItBack) {
    const struct {
        int function;
        QStringList stored;
    } rows[] = {
        {mbfcReadNHoldingRegister, {}},
        {mbfcWrite1Register, {"BROADCAST"}},
        {mbfcWriteNCoil, {"BROADCAST"}},
        {mbfcReadWriteNRegister, {"WRITE_ADDRESS"}},
        {mbfcMaskWriteRegister, {"AND_MASK", "OR_MASK", "BROADCAST"}},
        {mbfcReadDeviceId, {"DEVICE_ID_CODE", "OBJECT_ID"}},
        {mbfcDiagnostics, {"SUB_FUNCTION"}},
        {mbfcReportServerId, {}},
        {mbfcReadExceptionStatus, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(RequestFunctionText(row.function).toStdString());
        TRequestRecord record = RecordOf(row.function);
        StoreFunctionParameters(record, row.function, AllSet());
        EXPECT_EQ(ExtraNames(record), row.stored);
        const FunctionParameters read = ReadFunctionParameters(record);
        const FunctionParameters defaults;
        EXPECT_EQ(read.writeAddress, UsesWriteAddress(row.function) ? 300 : defaults.writeAddress);
        EXPECT_EQ(read.andMask, UsesMasks(row.function) ? 0x00F2 : defaults.andMask);
        EXPECT_EQ(read.orMask, UsesMasks(row.function) ? 0x0025 : defaults.orMask);
        EXPECT_EQ(read.subFunction, UsesSubFunction(row.function) ? 0x0B : 0);
        EXPECT_EQ(read.deviceIdCode, UsesDeviceId(row.function) ? 3 : 1);
        EXPECT_EQ(read.objectId, UsesDeviceId(row.function) ? 0x80 : 0);
        EXPECT_EQ(read.broadcast, CanBroadcast(row.function));
    }
}

TEST(FunctionParameters, AnotherFunctionRemovesWhatTheFormerOneStored) {
    TRequestRecord record = RecordOf(mbfcMaskWriteRegister);
    StoreFunctionParameters(record, mbfcMaskWriteRegister, AllSet());
    record.SetString(RequestField::FUNCTION, RequestFunctionText(mbfcReadNHoldingRegister));
    StoreFunctionParameters(record, mbfcReadNHoldingRegister, AllSet());
    EXPECT_TRUE(record.ExtraFields().isEmpty());
}

TEST(FunctionParameters, ErrorsNameTheParameterAndItsRange) {
    const auto with = [](auto change) {
        FunctionParameters parameters;
        change(parameters);
        return parameters;
    };
    const struct {
        const char* name;
        int function;
        FunctionParameters parameters;
        const char* error; // empty: sent
    } rows[] = {
        {"defaults of every function", mbfcMaskWriteRegister, {}, ""},
        {"write address", mbfcReadWriteNRegister,
         with([](FunctionParameters& p) { p.writeAddress = 65536; }),
         "Write address 65536 out of range (0 to 65535)"},
        {"AND mask", mbfcMaskWriteRegister, with([](FunctionParameters& p) { p.andMask = -1; }),
         "AND mask -1 out of range (0 to 65535)"},
        {"OR mask", mbfcMaskWriteRegister, with([](FunctionParameters& p) { p.orMask = 70000; }),
         "OR mask 70000 out of range (0 to 65535)"},
        {"a parameter of another function is not looked at", mbfcReadNHoldingRegister,
         with([](FunctionParameters& p) { p.orMask = 70000; }), ""},
        {"a sub-function between the echo and the counters", mbfcDiagnostics,
         with([](FunctionParameters& p) { p.subFunction = 5; }),
         "Sub-function 5 is not sent (0, or 10 to 18)"},
        {"the last counter", mbfcDiagnostics,
         with([](FunctionParameters& p) { p.subFunction = 0x12; }), ""},
        {"device id code", mbfcReadDeviceId,
         with([](FunctionParameters& p) { p.deviceIdCode = 0; }),
         "Read device id code 0 out of range (1 to 4)"},
        {"object id", mbfcReadDeviceId, with([](FunctionParameters& p) { p.objectId = 256; }),
         "Object id 256 out of range (0 to 255)"},
        {"a broadcast read", mbfcReadNHoldingRegister,
         with([](FunctionParameters& p) { p.broadcast = true; }), "Only a write can be broadcast"},
        {"a broadcast read/write", mbfcReadWriteNRegister,
         with([](FunctionParameters& p) { p.broadcast = true; }), "Only a write can be broadcast"},
        {"a broadcast mask write", mbfcMaskWriteRegister,
         with([](FunctionParameters& p) { p.broadcast = true; }), ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(FunctionParameterError(row.function, row.parameters).value_or(QString()),
                  QString::fromUtf8(row.error));
    }
}

TEST(FunctionParameters, AStoredTextThatIsNoNumberIsRefusedNotTakenAsTheDefault) {
    TRequestRecord record = RecordOf(mbfcReadWriteNRegister);
    record.SetExtraText(kWriteAddressDeclaration, QStringLiteral("1e3"));
    const FunctionParameters read = ReadFunctionParameters(record);
    EXPECT_EQ(FunctionParameterError(mbfcReadWriteNRegister, read).value_or(QString()),
              QStringLiteral("Write address needs a whole number from 0 to 65535"));
}

TEST(FunctionParameters, AFileWithTheNewFieldsSavesAsItWasRead) {
    const QByteArray content =
        QByteArray(kRequestFieldDefinition) +
        ",AND_MASK:%,OR_MASK:%,BROADCAST:!,COLOUR:$8\r\n"
        "1,\"127.0.0.1\",502,1,\"MaskWriteRegister\",4,1,0,,,,\"mask\",,,0,,242,37,1,\"red\"\r\n"
        "2,\"127.0.0.1\",502,1,\"ReadNHoldingRegister\",0,2,0,,,,\"read\",,,0,,,,,\r\n";
    const QList<TRequestRecord> records = ParseRequestFile(content).records;
    ASSERT_EQ(records.size(), 2);
    const FunctionParameters mask = ReadFunctionParameters(records[0]);
    EXPECT_EQ(mask.andMask, 242);
    EXPECT_EQ(mask.orMask, 37);
    EXPECT_TRUE(mask.broadcast);
    EXPECT_EQ(FormatRequestFile(records), content);
}

} // namespace
