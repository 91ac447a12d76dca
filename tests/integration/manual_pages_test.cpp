// The manual pages and --help come from one usage text: the words of each page, its macros
// taken away, are the words that --help prints.

#include "tests/fixtures/paths.h"
#include "tests/fixtures/temp_dir.h"

#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

QStringList Words(const QString& text) {
    static const QRegularExpression blanks("\\s+");
    return text.split(blanks, Qt::SkipEmptyParts);
}

// The page's text as a reader sees it, without the title and the NAME line, which --help does
// not print.
QStringList PageWords(const QString& page) {
    QStringList lines;
    bool nameLine = false;
    for (const QString& line : page.split(u'\n')) {
        if (line.startsWith(u'.')) {
            nameLine = line == ".SH NAME";
            continue;
        }
        if (nameLine)
            continue;
        QString text = line;
        text.remove("\\fB").remove("\\fR").remove("\\&");
        text.replace("\\-", "-").replace("\\e", "\\");
        lines << text;
    }
    return Words(lines.join(u'\n'));
}

// --help without the lines that head its parts.
QStringList HelpWords(const QString& help) {
    QStringList lines;
    for (const QString& line : help.split(u'\n')) {
        if (line.endsWith(u':') && !line.startsWith(u' '))
            continue;
        lines << (line.startsWith("usage: ") ? line.mid(7) : line);
    }
    return Words(lines.join(u'\n'));
}

TEST(ManualPages, SayWhatHelpSays) {
    const QString built = QString::fromStdString(fixtures::BinaryDir());
    for (const char* program : {"corvanel", "corvanel-cli", "demo-device"}) {
        SCOPED_TRACE(program);
        QProcess help;
        help.start(built + u'/' + QString::fromLatin1(program), {"--help"});
        ASSERT_TRUE(help.waitForFinished(30000));
        EXPECT_EQ(help.exitCode(), 0);
        const QString text = QString::fromUtf8(help.readAllStandardOutput());
        const QString page = QString::fromUtf8(
            fixtures::ReadAll(built + "/man/" + QString::fromLatin1(program) + ".1"));
        ASSERT_FALSE(page.isEmpty());
        EXPECT_TRUE(page.startsWith(".TH " + QString::fromLatin1(program).toUpper() + " 1 "));
        EXPECT_EQ(PageWords(page), HelpWords(text));
    }
}

TEST(ManualPages, HelpNamesEveryCommand) {
    QProcess help;
    help.start(QString::fromStdString(fixtures::CliPath()), {"--help"});
    ASSERT_TRUE(help.waitForFinished(30000));
    const QString text = QString::fromUtf8(help.readAllStandardOutput());
    for (const char* command : {"list", "export", "recent", "version", "exec", "run", "check",
                                "monitor", "scan", "transfer", "import-map", "export-map"})
        EXPECT_TRUE(text.contains(QStringLiteral("\n  %1 ").arg(command)) ||
                    text.contains(QStringLiteral("\n  %1\n").arg(command)))
            << command;
}

TEST(ManualPages, BothProgramsTellTheirVersionWithTheUsualOption) {
    const QString built = QString::fromStdString(fixtures::BinaryDir());
    const struct {
        const char* program;
        QStringList arguments;
    } cases[] = {{"corvanel", {"--version"}},
                 {"corvanel-cli", {"--version"}},
                 {"corvanel-cli", {"version"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program + (u' ' + c.arguments.join(u' ')).toStdString());
        QProcess version;
        version.start(built + u'/' + QString::fromLatin1(c.program), c.arguments);
        ASSERT_TRUE(version.waitForFinished(30000));
        EXPECT_EQ(version.exitCode(), 0);
        EXPECT_EQ(QString::fromUtf8(version.readAllStandardOutput()),
                  QStringLiteral("%1 %2\n").arg(QString::fromLatin1(c.program), CORVANEL_VERSION));
    }
}

} // namespace
