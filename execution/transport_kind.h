#pragma once

// The transport chosen by the main window's tab bar; it decides how every request, scan and
// transfer talks to the devices. "About" shows the help page and runs nothing.
enum class TransportKind { Tcp, Serial, About };
