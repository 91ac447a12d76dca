#include "requests/function_codes.h"

#include <gtest/gtest.h>

TEST(FunctionCodes, TableJoinsPositionNameAndModbusCode) {
    const struct {
        int position;
        const char* name;
        const char* requestText;
        int code;
        const char* editorItem;
    } rows[] = {
        {0, "mbfcReadCoilStatus", "ReadCoilStatus", 1, "ReadCoilStatus=1"},
        {1, "mbfcReadInputStatus", "ReadInputStatus", 2, "ReadInputStatus=2"},
        {2, "mbfcReadNHoldingRegister", "ReadNHoldingRegister", 3, "ReadNHoldingRegister=3"},
        {3, "mbfcReadNInputRegister", "ReadNInputRegister", 4, "ReadNInputRegister=4"},
        {4, "mbfcWriteCoil", "WriteCoil", 5, "WriteCoil=5"},
        {5, "mbfcWrite1Register", "Write1Register", 6, "Write1Register=6"},
        {6, "mbfcWriteNCoil", "WriteNCoil", 15, "WriteNCoil=15"},
        {7, "mbfcWriteNRegister", "WriteNRegister", 16, "WriteNRegister=16"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(FunctionName(row.position), QString::fromLatin1(row.name));
        EXPECT_EQ(FunctionPosition(QString::fromLatin1(row.name)), row.position);
        EXPECT_EQ(RequestFunctionText(row.position), QString::fromLatin1(row.requestText));
        EXPECT_EQ(RequestFunctionPosition(QString::fromLatin1(row.requestText)), row.position);
        EXPECT_EQ(ModbusFunctionCode(row.position), row.code);
        EXPECT_EQ(FunctionEditorItem(row.position), QString::fromLatin1(row.editorItem));
    }
    EXPECT_EQ(FunctionName(kFunctionCount), QString());
    EXPECT_EQ(FunctionName(-1), QString());
}

TEST(FunctionCodes, PositionLookUpIgnoresCaseButNotBlanks) {
    EXPECT_EQ(FunctionPosition("mbfcreadcoilstatus"), 0);
    EXPECT_EQ(FunctionPosition("MBFCWRITENREGISTER"), 7);
    EXPECT_EQ(FunctionPosition("mbfc"), -1);
    EXPECT_EQ(FunctionPosition("mbfcRead CoilStatus"), -1);
    EXPECT_EQ(FunctionPosition(" mbfcReadCoilStatus"), -1);
    EXPECT_EQ(FunctionPosition(""), -1);
    EXPECT_EQ(RequestFunctionPosition("writecoil"), 4);
}

TEST(FunctionCodes, CoilFunctionsAreZeroOneFourSix) {
    for (int position = 0; position < kFunctionCount; ++position)
        EXPECT_EQ(IsCoilFunction(position),
                  position == 0 || position == 1 || position == 4 || position == 6);
}
