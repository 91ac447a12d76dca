#include "execution/function_answer.h"

#include "platform/translation.h"
#include "requests/function_codes.h"
#include "requests/request_record.h"

#include <QStringList>

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

bool StandsAsItIs(std::uint8_t byte) {
    return byte >= 0x20 && byte < 0x7F && byte != '%' && byte != '|' && byte != '=';
}

std::optional<int> HexDigit(QChar c) {
    const int value = QStringLiteral("0123456789ABCDEF").indexOf(c.toUpper());
    return value < 0 ? std::nullopt : std::optional<int>(value);
}

template <typename Numbers>
QString NumberList(const Numbers& numbers) {
    QStringList entries;
    for (const auto number : numbers)
        entries << QString::number(number);
    return entries.join(QLatin1Char('|'));
}

struct ObjectList {
    QString text;
    std::size_t kept = 0;
};

// The objects that fit the DATA field whole: one cut by the field's width would show a value
// the device never sent.
ObjectList FittingObjects(const std::vector<DeviceObject>& objects) {
    const int width = Definition(RequestField::DATA).width;
    ObjectList list;
    for (const DeviceObject& object : objects) {
        const QString entry = ObjectEntry(object);
        const qsizetype length = list.text.size() + (list.kept == 0 ? 0 : 1) + entry.size();
        if (length > width)
            break;
        if (list.kept > 0)
            list.text += QLatin1Char('|');
        list.text += entry;
        ++list.kept;
    }
    return list;
}

} // namespace

QString FunctionAnswerText(const ExecutorRequest& request, const Reply& reply) {
    switch (request.function) {
    case mbfcReadWriteNRegister:
    case mbfcDiagnostics:
        return NumberList(reply.values);
    case mbfcMaskWriteRegister:
        // The device echoed the request, which the transport compared.
        return NumberList(
            std::vector<qint64>{request.parameters.andMask, request.parameters.orMask});
    case mbfcReportServerId:
    case mbfcReadExceptionStatus:
        return NumberList(reply.data);
    case mbfcReadDeviceId:
        return FittingObjects(reply.objects).text;
    default:
        return {};
    }
}

QString SuccessTextOf(const ExecutorRequest& request, const Reply& reply) {
    const std::size_t sent = reply.objects.size();
    const std::size_t kept =
        request.function == mbfcReadDeviceId ? FittingObjects(reply.objects).kept : sent;
    if (kept == sent)
        return SuccessOutcomeText(request);
    return Translate("Ok, but the DATA field leaves out %1 of the %2 objects")
        .arg(sent - kept)
        .arg(sent);
}

QString ObjectEntry(const DeviceObject& object) {
    QString text = QString::number(object.id) + QLatin1Char('=');
    for (const std::uint8_t byte : object.value) {
        if (StandsAsItIs(byte)) {
            text += QLatin1Char(static_cast<char>(byte));
        } else {
            text += QLatin1Char('%');
            text += QLatin1Char(kHexDigits[byte >> 4]);
            text += QLatin1Char(kHexDigits[byte & 0xF]);
        }
    }
    return text;
}

std::optional<DeviceObject> ReadObjectEntry(const QString& entry) {
    const qsizetype equals = entry.indexOf(QLatin1Char('='));
    bool numeric = false;
    const uint id = entry.left(equals).toUInt(&numeric);
    if (equals < 1 || !numeric || id > 255)
        return std::nullopt;
    DeviceObject object;
    object.id = static_cast<std::uint8_t>(id);
    for (qsizetype i = equals + 1; i < entry.size(); ++i) {
        const QChar c = entry[i];
        if (c != QLatin1Char('%')) {
            if (c.unicode() > 0xFF)
                return std::nullopt;
            object.value.push_back(static_cast<std::uint8_t>(c.unicode()));
            continue;
        }
        const std::optional<int> high =
            i + 1 < entry.size() ? HexDigit(entry[i + 1]) : std::nullopt;
        const std::optional<int> low = i + 2 < entry.size() ? HexDigit(entry[i + 2]) : std::nullopt;
        if (!high || !low)
            return std::nullopt;
        object.value.push_back(static_cast<std::uint8_t>(*high << 4 | *low));
        i += 2;
    }
    return object;
}
