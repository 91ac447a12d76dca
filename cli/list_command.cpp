#include "cli/commands.h"
#include "requests/request_file.h"
#include "requests/request_table.h"

#include <QFileInfo>
#include <cstdio>

namespace {

// One record per output line: breaks and tabs inside a value are shown escaped.
QString OneLine(QString value) {
    value.replace(QStringLiteral("\r\n"), QStringLiteral("\\n"));
    value.replace(u'\n', QStringLiteral("\\n"));
    value.replace(u'\r', QStringLiteral("\\n"));
    value.replace(u'\t', QStringLiteral("\\t"));
    return value;
}

void PrintRecord(const TRequestRecord& record) {
    QString line;
    for (int field = 0; field < kRequestFieldCount; ++field) {
        if (field > 0)
            line += u'\t';
        line += OneLine(record.AsString(static_cast<RequestField>(field)));
    }
    std::printf("%s\n", line.toUtf8().constData());
}

} // namespace

int ListCommand(const CommandArgs& args) {
    if (args.size() != 1) {
        std::fputs("usage: corvanel-cli list FILE.Req\n", stderr);
        return 2;
    }
    const QString path = QString::fromLocal8Bit(args.front().c_str());
    if (!QFileInfo::exists(path)) {
        std::fprintf(stderr, "corvanel-cli: %s: no such file\n", args.front().c_str());
        return 1;
    }
    TRequestTable table;
    try {
        if (const QString warning = table.LoadFromFile(path); !warning.isEmpty())
            std::fprintf(stderr, "corvanel-cli: %s\n", warning.toUtf8().constData());
    } catch (const RequestFileError& error) {
        std::fprintf(stderr, "corvanel-cli: %s\n", error.what());
        return 1;
    }
    for (const TRequestRecord& record : table.Records())
        PrintRecord(record);
    return 0;
}
