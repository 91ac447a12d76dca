#include "tests/fixtures/cli_run.h"
#include "tests/fixtures/paths.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using fixtures::RunCli;

TEST(CliList, PrintsOneTabSeparatedLinePerRecord) {
    const QString demo = QString::fromStdString(fixtures::SourceDir()) + "/examples/demo.Req";
    const fixtures::CliResult run = RunCli({"list", demo});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 5);
    const QStringList fields = lines.front().split(u'\t');
    ASSERT_EQ(fields.size(), 16);
    EXPECT_EQ(fields[1], "127.0.0.1");
    EXPECT_EQ(fields[2], "1502");
    EXPECT_EQ(fields[4], "ReadNHoldingRegister");
}

TEST(CliList, BadArgumentsAndBadFiles) {
    EXPECT_EQ(RunCli({"list"}).exitCode, 2);
    EXPECT_EQ(RunCli({"nonsense"}).exitCode, 2);
    QTemporaryDir dir;
    EXPECT_EQ(RunCli({"list", dir.filePath("missing.Req")}).exitCode, 1);
    QFile bad(dir.filePath("bad.Req"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("header\r\n" + QByteArray(130, ',') + "\r\n");
    bad.close();
    const fixtures::CliResult run = RunCli({"list", bad.fileName()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("too many columns")) << run.err.toStdString();
}
