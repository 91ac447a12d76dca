#include "execution/serial_request_executor.h"

#include "execution/modbus_com.h"
#include "platform/ini_file.h"
#include "platform/serial_settings_ini.h"
#include "platform/tcp_serial_link.h"

namespace {

// Read time-outs for every exchange of the program, in ms.
constexpr TTimeouts kSerialTimeouts{500, 100, 1000};
constexpr const char* kMasterName = "Tarnel";

} // namespace

SerialRequestExecutor::SerialRequestExecutor(std::unique_ptr<SerialLink> link,
                                             std::string settingsPath)
    : master_(link ? std::move(link) : std::make_unique<SerialOrTcpLink>()),
      settingsPath_(std::move(settingsPath)) {
    master_.SetName(kMasterName);
    if (!settingsPath_.empty()) {
        IniFile file(settingsPath_);
        SerialSettings settings = master_.Settings();
        LoadSerialSettings(file, master_.Name(), settings);
        master_.SetSettings(settings);
    }
    master_.SetTimeouts(kSerialTimeouts);
}

SerialRequestExecutor::~SerialRequestExecutor() {
    if (settingsPath_.empty())
        return;
    IniFile file(settingsPath_);
    try {
        StoreSerialSettings(file, master_.Name(), master_.Settings());
    } catch (const IniFileError&) {
        // Nobody is left to tell at the end; the settings file keeps what it held.
    }
}

ExecutorResult SerialRequestExecutor::Execute(const Request& request) {
    return SerialExecuteRequest(master_, request);
}

QString SerialRequestExecutor::DeviceText(const Request&) const {
    return QString::fromStdString(master_.Settings().Port);
}
