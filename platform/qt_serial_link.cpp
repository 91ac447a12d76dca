#include "platform/qt_serial_link.h"

#include "platform/event_pump.h"
#include "platform/run_stop.h"

#include <QElapsedTimer>
#include <algorithm>
#include <string>

namespace {

// Write time-outs of the port: 100 ms per byte plus 1000 ms.
constexpr qint64 kWritePerByteMs = 100;
constexpr qint64 kWriteConstantMs = 1000;

QSerialPort::Parity QtParity(TParityBits parity) {
    switch (parity) {
    case prOdd:
        return QSerialPort::OddParity;
    case prEven:
        return QSerialPort::EvenParity;
    case prMark:
        return QSerialPort::MarkParity;
    case prSpace:
        return QSerialPort::SpaceParity;
    case prNone:
        break;
    }
    return QSerialPort::NoParity;
}

// Linux has no 1.5 stop bits; two is the nearest the line can do, and a receiver checks only
// the first stop bit, so devices sending 1.5 are still read.
QSerialPort::StopBits QtStopBits(TStopBits stopBits) {
    return stopBits == sbOneStopBit ? QSerialPort::OneStop : QSerialPort::TwoStop;
}

QSerialPort::FlowControl QtFlowControl(TFlowControl flow) {
    switch (flow) {
    case fcHardware:
        return QSerialPort::HardwareControl;
    case fcSoftware:
        return QSerialPort::SoftwareControl;
    case fcNone:
    case fcCustom:
        break;
    }
    return QSerialPort::NoFlowControl;
}

int SliceMs(qint64 remainingMs) {
    return static_cast<int>(std::clamp<qint64>(remainingMs, 1, kWaitSliceMs));
}

} // namespace

void QtSerialLink::Fail(const char* what) {
    const std::string reason = port_.errorString().toStdString();
    throw SerialLinkError(std::string(what) + " " + portName_ + ": " + reason);
}

void QtSerialLink::CheckError() {
    const QSerialPort::SerialPortError error = port_.error();
    if (error != QSerialPort::NoError && error != QSerialPort::TimeoutError)
        Fail("Serial port");
    port_.clearError();
}

void QtSerialLink::Open(const SerialSettings& settings) {
    Close();
    portName_ = settings.Port;
    port_.setPortName(QString::fromStdString(settings.Port));
    if (!port_.open(QIODevice::ReadWrite))
        Fail("Cannot open");
    // Not every device honours DTR (a pty does not); no setting of ours depends on it.
    port_.setDataTerminalReady(false);
    port_.clearError();
    try {
        Configure(settings);
    } catch (const SerialLinkError&) {
        Close(); // a port that cannot take the settings is not left half open
        throw;
    }
}

void QtSerialLink::Close() {
    if (port_.isOpen())
        port_.close();
    port_.clearError();
}

bool QtSerialLink::IsOpen() const {
    return port_.isOpen();
}

// Only what differs is set: QSerialPort keeps its settings across close and open and applies
// them on opening, and some drivers (a pty's) refuse to set a parity that is already in force.
void QtSerialLink::Configure(const SerialSettings& settings) {
    const int baud = BaudRateValue(settings);
    if (port_.baudRate() != baud && !port_.setBaudRate(baud))
        Fail("Cannot set the baud rate of");
    const auto dataBits = static_cast<QSerialPort::DataBits>(DataBitsValue(settings.DataBits));
    if (port_.dataBits() != dataBits && !port_.setDataBits(dataBits))
        Fail("Cannot set the data bits of");
    const QSerialPort::Parity parity = QtParity(settings.Parity);
    if (port_.parity() != parity && !port_.setParity(parity))
        Fail("Cannot set the parity of");
    const QSerialPort::StopBits stopBits = QtStopBits(settings.StopBits);
    if (port_.stopBits() != stopBits && !port_.setStopBits(stopBits))
        Fail("Cannot set the stop bits of");
    // fcCustom leaves the flow settings as they are.
    const QSerialPort::FlowControl flow = QtFlowControl(settings.FlowControl);
    if (settings.FlowControl != fcCustom && port_.flowControl() != flow &&
        !port_.setFlowControl(flow))
        Fail("Cannot set the flow control of");
}

void QtSerialLink::ClearBuffers() {
    if (!port_.clear(QSerialPort::AllDirections))
        Fail("Cannot clear");
}

void QtSerialLink::Write(const std::uint8_t* data, std::size_t count) {
    const auto size = static_cast<qint64>(count);
    if (port_.write(reinterpret_cast<const char*>(data), size) != size)
        Fail("Cannot write to");
    const qint64 limitMs = kWriteConstantMs + kWritePerByteMs * size;
    QElapsedTimer timer;
    timer.start();
    while (port_.bytesToWrite() > 0) {
        const qint64 remainingMs = limitMs - timer.elapsed();
        if (remainingMs <= 0)
            throw SerialLinkError("Write time-out on " + portName_);
        port_.waitForBytesWritten(SliceMs(remainingMs));
        CheckError();
        PumpEvents();
        ThrowIfStopped();
    }
}

std::size_t QtSerialLink::Take(std::uint8_t* data, std::size_t count) {
    const qint64 got = port_.read(reinterpret_cast<char*>(data), static_cast<qint64>(count));
    if (got < 0)
        Fail("Cannot read from");
    return static_cast<std::size_t>(got);
}

std::size_t QtSerialLink::ReadFrame(std::uint8_t* data, std::size_t count,
                                    const FrameComplete& complete) {
    const qint64 totalMs =
        timeouts_.ReadTotalConstant + qint64{timeouts_.ReadTotalMultiplier} * qint64(count);
    QElapsedTimer sinceStart;
    sinceStart.start();
    QElapsedTimer sinceByte;
    std::size_t received = 0;
    while (true) {
        // Bytes may also have come in while events were pumped.
        const std::size_t more = Take(data + received, count - received);
        if (more > 0) {
            received += more;
            sinceByte.start();
        }
        if (received == count || (more > 0 && complete && complete({data, received})))
            break;
        qint64 remainingMs = totalMs - sinceStart.elapsed();
        if (received > 0)
            remainingMs = std::min(remainingMs, timeouts_.ReadInterval - sinceByte.elapsed());
        if (remainingMs <= 0)
            break;
        port_.waitForReadyRead(SliceMs(remainingMs));
        CheckError();
        PumpEvents();
        ThrowIfStopped();
    }
    return received;
}
