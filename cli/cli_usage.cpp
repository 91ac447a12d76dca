#include "cli/cli_usage.h"

namespace {

constexpr UsageEntry kCommands[] = {
    {"list FILE.Req [--json]", "print the requests of a file, one per line"},
    {"export FILE.Req INDEX OUT.txt [--addresses A]",
     "write the result table of request INDEX (from 0), as \"Export Result\";\n"
     "--addresses A names its addresses as run's does"},
    {"recent", "print the recent request files, most recent first"},
    {"version", "print the program's version (as --version does)"},
    {"exec --tcp HOST[:PORT] --slave N --function F --address A [--length L] [--value V]\n"
     "     [--request-timeout MS] [--connect-timeout MS] [--any-unit] [--decimal] [--json]\n"
     "     [--tls (--ca FILE | --pin FILE) [--cert FILE --key FILE]]\n"
     "exec --serial DEVICE [--baud B] [--data-bits N] [--stop-bits 1|1.5|2]\n"
     "     [--parity None|Odd|Even|Mark|Space] [--flow None|Hardware|Software]\n"
     "     --slave N --function F --address A [--length L] [--value V] [--decimal] [--json]",
     "run one request and print its outcome, data and frames;\n"
     "DEVICE tcp://HOST:PORT carries the RTU frames over TCP (a gateway);\n"
     "--any-unit takes a TCP answer whose unit identifier is not the\n"
     "request's (gateways that answer with 0 or 255);\n"
     "--tls talks TLS 1.2 or 1.3 (port 802 unless given): the device's\n"
     "certificate is checked against the CA file --ca and the host, or\n"
     "is the one of --pin; --cert and --key (PEM) show the client's own,\n"
     "an encrypted key asking for its pass phrase on the terminal;\n"
     "a write needs --value V (a register: a whole number from -32768\n"
     "to 65535; a coil: 0 or 1), [--write-as FORMAT --value V] (uint16,\n"
     "int16, int32-abcd ... float64-dcba, ascii) or [--values 1,2,3], one\n"
     "item per register or coil; --broadcast sends a write to every\n"
     "device (slave 0) and awaits no answer; an option the function\n"
     "does not use is refused, and so are items past address 65535;\n"
     "F 23 (read/write) needs --write-address A, F 22 (mask write)\n"
     "[--and-mask M] [--or-mask M], F 8 (diagnostics) [--sub-function S],\n"
     "F 43 (device identification) [--device-id-code basic|regular|\n"
     "extended|individual] [--object-id O], numbers decimal or 0x hex;\n"
     "F 17 and 7 take no address; their answers print as row= lines,\n"
     "where F 22's register is named as [--addresses A] says (as run's);\n"
     "--json prints one JSON object instead of the lines"},
    {"run FILE.Req [--loop N] [--interval MS] [--table [--formats LIST]] [--addresses A]\n"
     "    [--stats] [--record OUT.csv] [--plot ROWS --plot-csv OUT.csv] [--watch LIST]\n"
     "    [--save OUT.Req] [--keep-connection [--idle-close MS]] [--parallel] [--json]\n"
     "    [--request-timeout MS] [--connect-timeout MS] [--any-unit]\n"
     "    [--tls (--ca FILE | --pin FILE) [--cert FILE --key FILE]]\n"
     "run FILE.Req --serial DEVICE [--baud B] [--data-bits N] [--stop-bits 1|1.5|2]\n"
     "    [--parity None|Odd|Even|Mark|Space] [--flow None|Hardware|Software]\n"
     "    [--loop N] [--interval MS] [--table [--formats LIST]] [--addresses A] [--stats]\n"
     "    [--record OUT.csv] [--plot ROWS --plot-csv OUT.csv] [--watch LIST] [--save OUT.Req]\n"
     "    [--json]",
     "run every request of a file as \"Request all\" does, N passes,\n"
     "over TCP to each request's own host and port, or over the serial line,\n"
     "MS (default 100) apart;\n"
     "LIST names value formats for more table columns, comma-separated:\n"
     "uint16, ascii, and int32 uint32 float32 int64 uint64 float64 each\n"
     "with -abcd (high word first), -cdab, -badc or -dcba;\n"
     "A names the addresses of the tables and the plot's rows: protocol\n"
     "(%MW100, the default), one (counted from 1: 101) or modicon (40101);\n"
     "ROWS names trend chart rows, comma-separated, as INDEX:ROW[:FORMAT]\n"
     "(request and value from 0; FORMAT word, bit, dword, float, hex,\n"
     "binary or a LIST name), whose points go to OUT.csv after the walk;\n"
     "--keep-connection lets consecutive requests to the same host and\n"
     "port share one connection, closed after an error, a time-out or\n"
     "MS (default 10000) unused;\n"
     "--parallel runs each host and port's requests in list order side\n"
     "by side with the other devices', N passes each, on connections of\n"
     "their own; a line is printed as each run ends;\n"
     "--watch LIST (request indexes from 0, comma-separated) prints a\n"
     "request's table after each of its runs under\n"
     "\"# watch INDEX NAME new|old READ_AT\": old keeps the values of the last\n"
     "good run, read at READ_AT, when a run gave none;\n"
     "--json prints one JSON object per run, one per line, then one with\n"
     "the statistics and tables asked for"},
    {"check FILE.Req [--junit OUT.xml] [--html OUT.html] [--tcp HOST[:PORT]] [--json]\n"
     "      [--addresses A] [--request-timeout MS] [--connect-timeout MS] [--any-unit]\n"
     "      [--tls (--ca FILE | --pin FILE) [--cert FILE --key FILE]]\n"
     "check FILE.Req --serial DEVICE [line options as exec] [--junit OUT.xml]\n"
     "      [--html OUT.html] [--json] [--addresses A]",
     "run every request once and check it against its expectations;\n"
     "prints INDEX NAME pass|fail MS REASON EXPECTED: ACTUAL;... per\n"
     "request (an expected value after its address, named as --addresses A\n"
     "says, as run's, in the lines and reports);\n"
     "--tcp sends every request to that device; exits 0 when\n"
     "every check passed, 1 when one failed or none ran (a file with no\n"
     "request), 2 for bad arguments;\n"
     "--json prints one JSON object instead of the lines"},
    {"monitor --serial DEVICE [--baud B] [--data-bits N] [--stop-bits 1|1.5|2]\n"
     "        [--parity None|Odd|Even|Mark|Space] [--duration S] [--capture OUT.capture]\n"
     "        [--csv OUT.csv] [--json]\n"
     "monitor --replay IN.capture [--csv OUT.csv] [--json]",
     "listen to an RTU line (or tcp://HOST:PORT) without sending, until\n"
     "S seconds or Ctrl-C; prints TIME SLAVE FUNCTION ADDRESS COUNT VALUES\n"
     "EXCEPTION RESPONSE_MS FAULT BYTES per exchange, then each slave's\n"
     "traffic and the line's faults; --capture keeps the reads with their\n"
     "times for --replay"},
    {"scan --tcp START_IP [END_IP] [--port P] [--slaves A-B] [--custom FUNCTION:ADDRESS:LENGTH]\n"
     "     [--only-right] [--request-timeout MS] [--connect-timeout MS] [--any-unit] [--json]\n"
     "     [--tls (--ca FILE | --pin FILE) [--cert FILE --key FILE]]\n"
     "scan --serial DEVICE [--baud B] [--data-bits N] [--stop-bits 1|1.5|2]\n"
     "     [--parity None|Odd|Even|Mark|Space] [--flow None|Hardware|Software]\n"
     "     [--all-speeds] [--answer-timeout MS] [--slaves A-B]\n"
     "     [--custom FUNCTION:ADDRESS:LENGTH] [--only-right] [--json]",
     "find the devices and slaves that answer; prints the scan report;\n"
     "--json prints one JSON object with every probe at the end"},
    {"transfer get (--tcp HOST[:PORT] [--request-timeout MS] [--connect-timeout MS] [--any-unit]\n"
     "              [--tls (--ca FILE | --pin FILE) [--cert FILE --key FILE]]\n"
     "             | --serial DEVICE [line options as exec]) --slave N --address A --length L\n"
     "             --file OUT.data [--json]\n"
     "transfer send (--tcp ... | --serial ...) --slave N --file IN.data [--json]",
     "move a block of holding registers between a device and a data\n"
     "file, printing each status; exits 0 when it terminated, 1 on an\n"
     "error, 2 for bad arguments or a refused file;\n"
     "--json prints one JSON object at the end instead of the lines"},
    {"import-map MAP.csv --out OUT.Req [--tcp HOST[:PORT]] [--slave N]",
     "turn a register map (CSV, \",\" or \";\" separated, UTF-8 or Windows-1252)\n"
     "into a request file: one read per contiguous block of a function,\n"
     "the rows named; its header names the columns name, address, type,\n"
     "function, count, unit and scale (address and function needed);\n"
     "a line that cannot be used is reported with its number and reason,\n"
     "the rest imported (exit 1); requests go to HOST:PORT (default\n"
     "127.0.0.1:502), slave N (default 1)"},
    {"export-map FILE.Req --out MAP.csv",
     "write the register map of a request file's reads, as import-map reads it"},
};

} // namespace

const ProgramUsage& CliUsage() {
    static const ProgramUsage usage{
        "corvanel-cli",
        "run Modbus requests, request files, scans and transfers from the command line",
        "corvanel-cli COMMAND [ARGS]\n"
        "corvanel-cli --help\n"
        "corvanel-cli --version",
        "corvanel-cli runs the requests of Corvanel, the desktop Modbus master, without its\n"
        "window: one request, a request file, a bus scan, a register transfer, a check or a\n"
        "line monitor over Modbus TCP (TLS too) or Modbus RTU. Results are tab-separated\n"
        "lines, or JSON with --json.",
        "commands",
        kCommands,
        "0 success, 1 any other outcome (a failed run, a refused line), 2 bad arguments."};
    return usage;
}
