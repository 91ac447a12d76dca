#pragma once

#include "requests/request_record.h"

#include <QString>
#include <QtGlobal>
#include <optional>

// What the functions after the eight item functions carry, and the broadcast of a write: fields
// beyond the sixteen, each written only for a request whose function uses it, so that a request
// of the eight item functions keeps its line as it always was.
inline constexpr char kWriteAddressDeclaration[] = "WRITE_ADDRESS:%";
inline constexpr char kAndMaskDeclaration[] = "AND_MASK:%";
inline constexpr char kOrMaskDeclaration[] = "OR_MASK:%";
inline constexpr char kSubFunctionDeclaration[] = "SUB_FUNCTION:%";
inline constexpr char kDeviceIdCodeDeclaration[] = "DEVICE_ID_CODE:%";
inline constexpr char kObjectIdDeclaration[] = "OBJECT_ID:%";
inline constexpr char kBroadcastDeclaration[] = "BROADCAST:!";

struct FunctionParameters {
    // Read/write of registers (23): the first register written; ADDRESS and LENGTH are the read.
    // It has no default: a record or command without it is refused (`missing`).
    qint64 writeAddress = 0;
    // Mask write (22) of the register at ADDRESS: (current AND andMask) OR (orMask AND NOT
    // andMask). The defaults change nothing.
    qint64 andMask = 0xFFFF;
    qint64 orMask = 0;
    // Diagnostics (8): 0 returns the query data (VALUE, echoed), 10 to 18 clear or read counters.
    qint64 subFunction = 0;
    // Device identification (43): 1 basic, 2 regular, 3 extended, 4 one object; the object the
    // read starts at (1 to 3) or reads alone (4).
    qint64 deviceIdCode = 1;
    qint64 objectId = 0;
    // A write sent to slave 0, every device, with no answer awaited. Only this choice sends to
    // slave 0: SLAVE itself never holds it.
    bool broadcast = false;
    // Why a stored parameter is no number at all; its value above is then the default.
    QString unreadable;
    // Why a parameter the function cannot go without is not there: "Write address is missing".
    QString missing;

    bool operator==(const FunctionParameters&) const = default;
};

// "Write address is missing".
QString MissingParameterText(const QString& label);

// The parameters a function uses: 23 the write address, 22 the masks, 8 the sub-function, 43
// the code and object.
bool UsesWriteAddress(int function);
bool UsesMasks(int function);
bool UsesSubFunction(int function);
bool UsesDeviceId(int function);
// The writes a device may take from slave 0: 5, 6, 15, 16 and 22.
bool CanBroadcast(int function);

// The parameters of `record` that its function uses, and its broadcast; any other keeps its
// default.
FunctionParameters ReadFunctionParameters(const TRequestRecord& record);
// The same for a record whose FUNCTION is written otherwise (a model keeps the "mbfc" prefix).
FunctionParameters ReadFunctionParameters(const TRequestRecord& record, int function);
// Stores the parameters `function` uses and removes the others.
void StoreFunctionParameters(TRequestRecord& record, int function,
                             const FunctionParameters& parameters);

// The first parameter of `function` that cannot be sent, as a text that names it and its range
// ("AND mask 70000 out of range (0 to 65535)"); none when all can.
std::optional<QString> FunctionParameterError(int function, const FunctionParameters& parameters);

// The name of a diagnostics sub-function ("Return query data", "Bus message count"); empty for
// one that is not sent.
QString SubFunctionName(qint64 subFunction);
// The names of the read device id codes 1 to 4 ("Basic", "Regular", "Extended", "One object").
QString DeviceIdCodeName(qint64 code);
