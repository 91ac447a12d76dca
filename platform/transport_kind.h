#pragma once

// The transport chosen by the main window's tab bar; it decides how every request, scan and
// transfer talks to the devices. "About" shows the help page and runs nothing.
enum class TransportKind { Tcp, Serial, About };

// The transport of the main tab with this index: 0 "Modbus IP", 1 "Modbus Serial", 2 "About".
constexpr TransportKind TransportForTab(int tabIndex) {
    switch (tabIndex) {
    case 0:
        return TransportKind::Tcp;
    case 1:
        return TransportKind::Serial;
    default:
        return TransportKind::About;
    }
}
