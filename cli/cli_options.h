#pragma once

#include "execution/tcp_timeouts.h"
#include "modbus_rtu/serial_settings.h"
#include "requests/address_notation.h"

#include <map>
#include <set>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// Option parsing that the commands share: "--name value" pairs, flags, integers, the TCP
// time-outs and the serial line.

// A command line the command cannot run; the command prints it and exits with 2.
class ArgumentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Each option given, by name; a flag maps to the empty text.
using Options = std::map<std::string, std::string, std::less<>>;

struct OptionNames {
    std::set<std::string_view> valued;
    std::set<std::string_view> flags;
};

// Throws on a name not in `names`, a missing value and a valued option given twice.
Options ParseOptions(std::span<const std::string> args, const OptionNames& names);

// Refuses any of `names` given, with `why` after the option's name (" needs --serial"): the
// options of a transport a command does not use would set nothing.
void RejectOptions(const Options& options, const std::set<std::string_view>& names,
                   const std::string& why);

const std::string& Required(const Options& options, const std::string& name);
int ParseInt(const std::string& name, const std::string& text);
int IntOption(const Options& options, const std::string& name, int fallback);
// `text` as an integer from `low` to `high`, else refused naming the option and its range
// ("--port 70000 out of range (1 to 65535)"): never brought into the range.
int RangedInt(const std::string& name, const std::string& text, int low, int high);
// The option as RangedInt; `fallback` when it is not given.
int RangedOption(const Options& options, const std::string& name, int fallback, int low, int high);

// --addresses, how the addresses a command prints are named: protocol (%MW100, also when
// it is not given), one (101) or modicon (40101).
inline constexpr std::string_view kAddressesOption = "--addresses";
AddressNotation AddressesOption(const Options& options);

// The position of a function given as the request's FUNCTION text (ReadNHoldingRegister),
// the editor's item (ReadNHoldingRegister=3) or the Modbus code (3).
int ParseFunction(const std::string& text);

// The device of --tcp: HOST, HOST:PORT, [IPV6] or [IPV6]:PORT, port 502 unless given; a bare
// IPv6 address is refused (its last colon would read as the port's).
struct HostPort {
    std::string host;
    int port = 502;
};
HostPort ParseHostPort(const std::string& target, int defaultPort = 502);

// --request-timeout and --connect-timeout.
const std::set<std::string_view>& TcpTimeoutOptions();
// --any-unit, which takes answers whose unit identifier is not the request's (gateways that
// answer with 0 or 255).
inline constexpr std::string_view kAnyUnitFlag = "--any-unit";
// --tls, and what it checks and shows: --ca FILE or --pin FILE, and --cert FILE with --key FILE.
inline constexpr std::string_view kTlsFlag = "--tls";
const std::set<std::string_view>& TlsOptions();
// 802 with --tls, else 502: the port of a device given without one.
int DefaultTcpPort(const Options& options);
// Every option that only TCP reads, with a value or not: what the serial line refuses.
const std::set<std::string_view>& TcpSetupOptions();
// Adds the TCP setup's options to those a command takes.
void AddTcpSetupOptions(OptionNames& names);
// Both time-outs 1000 ms unless given, refused outside the range of the setup dialog; answers
// from any unit only with --any-unit; TLS with --tls, which needs --ca or --pin, and the
// certificate files only with it.
TcpTimeouts ParseTcpTimeouts(const Options& options);

// The files of the TLS options given (--ca, --pin, --cert, --key): what a command reads besides
// its own input files.
std::vector<std::string> TlsFiles(const Options& options);

// Refuses, naming `option`, an output file whose folder does not exist (a command makes none:
// a mistyped folder must not become a new one) or that is one of `inputs`, the files the
// command reads, however either is written ("./m.csv", a link to it).
void CheckOutputFile(std::string_view option, const std::string& path,
                     const std::vector<std::string>& inputs);

// --baud, --data-bits, --stop-bits, --parity and --flow.
const std::set<std::string_view>& SerialLineOptions();
// The line as the options give it; defaults 9600 8N1 without flow control.
SerialSettings ParseSerialSettings(const std::string& device, const Options& options);
