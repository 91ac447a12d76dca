#include "platform/serial_port_names.h"

#include "platform/tcp_serial_link.h"

#include <QSerialPortInfo>
#include <algorithm>

namespace {

// The name split after its leading text: "ttyS10" gives "ttyS" and 10.
std::pair<QStringView, qulonglong> TextAndNumber(QStringView name) {
    qsizetype digits = name.size();
    while (digits > 0 && name[digits - 1].isDigit())
        --digits;
    bool ok = false;
    const qulonglong number = name.sliced(digits).toULongLong(&ok);
    return {name.first(digits), ok ? number : 0};
}

bool PortNameLess(const QString& a, const QString& b) {
    const auto [textA, numberA] = TextAndNumber(a);
    const auto [textB, numberB] = TextAndNumber(b);
    if (textA != textB)
        return textA < textB;
    if (numberA != numberB)
        return numberA < numberB;
    return a < b; // "ttyS01" and "ttyS1"
}

} // namespace

QStringList SystemSerialPortNames() {
    QStringList names;
    for (const QSerialPortInfo& port : QSerialPortInfo::availablePorts())
        names << port.portName();
    return names;
}

QStringList PortChoices(const QStringList& systemPorts, const QString& current) {
    QStringList choices = systemPorts;
    if (!current.isEmpty())
        choices << current;
    std::sort(choices.begin(), choices.end(), PortNameLess);
    choices.erase(std::unique(choices.begin(), choices.end()), choices.end());
    return choices;
}

bool UsablePortName(const QString& name) {
    if (!name.startsWith(QLatin1String("tcp://"), Qt::CaseInsensitive))
        return true;
    return ParseTcpPortName(name.toStdString()).has_value();
}
