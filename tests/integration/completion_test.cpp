// The bash completion of corvanel-cli: bash reads it, it completes what a user types, and it
// offers each command the options its --help names.

#include "tests/fixtures/cli_run.h"
#include "tests/fixtures/paths.h"
#include "tests/fixtures/temp_dir.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <set>

namespace {

QString Script() {
    return QString::fromStdString(fixtures::SourceDir()) + "/completion/corvanel-cli";
}

struct Shell {
    int exitCode = -1;
    QString out;
};

Shell Bash(const QStringList& arguments, const QString& folder = QDir::currentPath()) {
    QProcess bash;
    bash.setWorkingDirectory(folder);
    bash.start("bash", arguments);
    Shell result;
    if (!bash.waitForFinished(30000)) {
        bash.kill();
        bash.waitForFinished();
        return result;
    }
    result.exitCode = bash.exitCode();
    result.out = QString::fromUtf8(bash.readAllStandardOutput());
    return result;
}

// What the completion offers for the words typed, the last one being completed; sorted.
QStringList Complete(const QStringList& words, const QString& folder = QDir::currentPath()) {
    QStringList quoted;
    for (const QString& word : words)
        quoted << "'" + word + "'";
    const Shell shell = Bash({"-c", QStringLiteral("source '%1'; COMP_WORDS=(%2); "
                                                   "COMP_CWORD=%3; _corvanel_cli; "
                                                   "printf '%s\\n' \"${COMPREPLY[@]}\"")
                                        .arg(Script(), quoted.join(u' '))
                                        .arg(words.size() - 1)},
                             folder);
    EXPECT_EQ(shell.exitCode, 0);
    QStringList offered = shell.out.split(u'\n', Qt::SkipEmptyParts);
    offered.sort();
    return offered;
}

TEST(Completion, BashReadsTheScript) {
    EXPECT_EQ(Bash({"-n", Script()}).exitCode, 0);
}

TEST(Completion, CompletesCommandsOptionsValuesAndFiles) {
    const fixtures::TempDir dir;
    const QString folder = QString::fromStdString(dir.File(""));
    for (const char* file : {"plant.Req", "map.csv", "notes.txt", "regs.data"})
        fixtures::WriteAll(folder + "/" + file, "");
    const struct {
        QStringList words;
        QStringList offered;
    } cases[] = {
        {{"corvanel-cli", "ex"}, {"exec", "export", "export-map"}},
        {{"corvanel-cli", "exec", "--fun"}, {"--function"}},
        {{"corvanel-cli", "exec", "--function", "ReadN"},
         {"ReadNHoldingRegister", "ReadNInputRegister"}},
        {{"corvanel-cli", "run", "x.Req", "--formats", "float64-d"}, {"float64-dcba"}},
        {{"corvanel-cli", "exec", "--parity", "M"}, {"Mark"}},
        {{"corvanel-cli", "exec", "--serial", "tcp"}, {"tcp://"}},
        {{"corvanel-cli", "transfer", ""}, {"get", "send"}},
        {{"corvanel-cli", "run", ""}, {"plant.Req"}},
        {{"corvanel-cli", "import-map", ""}, {"map.csv"}},
        {{"corvanel-cli", "export-map", "plant.Req", "--out", ""}, {"map.csv"}},
        {{"corvanel-cli", "transfer", "send", "--file", ""}, {"regs.data"}},
        {{"corvanel-cli", "exec", "--slave", ""}, {}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.words.join(u' ').toStdString());
        EXPECT_EQ(Complete(row.words, folder), row.offered);
    }
}

// The options of a command's entry in --help: from its name at the start of a line up to the
// next entry; "line options as exec" stands for the serial line's.
std::set<QString> HelpOptions(const QString& help, const QString& command) {
    std::set<QString> options;
    static const QRegularExpression option("(--[a-z][a-z-]*)");
    bool inEntry = false;
    for (const QString& line : help.split(u'\n')) {
        if (line.startsWith("  ") && !line.startsWith("   "))
            inEntry = line.mid(2).section(u' ', 0, 0) == command;
        if (!inEntry)
            continue;
        if (line.contains("line options as exec"))
            options.insert({"--baud", "--data-bits", "--stop-bits", "--parity", "--flow"});
        for (auto match = option.globalMatch(line); match.hasNext();)
            options.insert(match.next().captured(1));
    }
    return options;
}

TEST(Completion, OffersEachCommandTheOptionsItsHelpNames) {
    const QString help = fixtures::RunCli({"--help"}).out;
    for (const char* command : {"list", "export", "exec", "run", "check", "monitor", "scan",
                                "transfer", "import-map", "export-map"}) {
        SCOPED_TRACE(command);
        const QStringList offered = Complete({"corvanel-cli", command, "--"});
        EXPECT_EQ(std::set<QString>(offered.begin(), offered.end()),
                  HelpOptions(help, QString::fromLatin1(command)));
    }
}

} // namespace
