#pragma once

#include "modbus_rtu/serial_link.h"

#include <QSerialPort>

// The serial link over Qt SerialPort. Port names work as the system lists them ("ttyUSB0")
// and as device paths ("/dev/ttyUSB0"). Waits sleep in the kernel in slices of at most
// kWaitSliceMs and pump events between slices.
class QtSerialLink final : public SerialLink {
public:
    void Open(const SerialSettings& settings) override;
    void Close() override;
    bool IsOpen() const override;
    void Configure(const SerialSettings& settings) override;
    void SetTimeouts(const TTimeouts& timeouts) override { timeouts_ = timeouts; }
    void ClearBuffers() override;
    void Write(const std::uint8_t* data, std::size_t count) override;
    std::size_t ReadFrame(std::uint8_t* data, std::size_t count,
                          const FrameComplete& complete) override;

private:
    [[noreturn]] void Fail(const char* what);
    // Throws when the port reports an error other than a time-out.
    void CheckError();
    // Bytes already buffered, at most `count`.
    std::size_t Take(std::uint8_t* data, std::size_t count);

    QSerialPort port_;
    // The name as the settings give it: Qt's portName() drops "/dev/", which a message
    // should keep.
    std::string portName_;
    TTimeouts timeouts_;
};
