// corvanel-cli --json against the demo device: every document parses, and its fields are the
// ones the README documents for the command.

#include "requests/request_record.h"
#include "tests/fixtures/cli_run.h"
#include "tests/fixtures/demo_device.h"
#include "tests/fixtures/paths.h"
#include "tests/fixtures/temp_dir.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <set>

namespace {

using fixtures::RunCli;

// The fields the README documents for each command: `a[].b` names field b of the objects of
// array a; a field whose parenthesis says "when" is optional.
struct DocumentedFields {
    std::set<QString> all;
    std::set<QString> required;
};

std::map<QString, DocumentedFields> ReadmeFields() {
    const QString readme = QString::fromUtf8(
        fixtures::ReadAll(QString::fromStdString(fixtures::SourceDir()) + "/README.md"));
    const qsizetype start = readme.indexOf("### JSON output");
    const QString section = readme.mid(start, readme.indexOf("\n### ", start + 1) - start);
    // Continuation lines of a bullet join it.
    QStringList bullets;
    QString command;
    std::map<QString, DocumentedFields> fields;
    static const QRegularExpression heading("^`([a-z]+)`");
    static const QRegularExpression name("`([a-z_]+(\\[\\])?(\\.[a-z_]+(\\[\\])?)*)`");
    const auto take = [&](const QString& bullet) {
        const QString names = bullet.section(" (", 0, 0);
        const bool optional = bullet.section(" (", 1).section(')', 0, 0).contains("when");
        for (auto match = name.globalMatch(names); match.hasNext();) {
            const QString field = match.next().captured(1);
            fields[command].all.insert(field);
            if (!optional)
                fields[command].required.insert(field);
        }
    };
    QString bullet;
    for (const QString& line : section.split(u'\n')) {
        if (line.startsWith("  ") && !bullet.isEmpty()) {
            bullet += u' ' + line.trimmed();
            continue;
        }
        if (!bullet.isEmpty())
            take(bullet);
        bullet.clear();
        if (line.startsWith("- ") && !command.isEmpty())
            bullet = line.mid(2);
        else if (const auto match = heading.match(line); match.hasMatch())
            command = match.captured(1);
    }
    return fields;
}

// Every field path of `value`: "a", "a[].b", "a.b".
void Paths(const QJsonValue& value, const QString& path, std::set<QString>& paths) {
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            const QString child = path.isEmpty() ? it.key() : path + u'.' + it.key();
            paths.insert(child);
            Paths(it.value(), child, paths);
        }
    } else if (value.isArray()) {
        for (const QJsonValue& item : value.toArray()) {
            if (item.isObject())
                Paths(item, path + "[]", paths);
        }
    }
}

// Each line of the output parsed as one JSON object.
std::vector<QJsonObject> Documents(const fixtures::CliResult& run) {
    std::vector<QJsonObject> documents;
    for (const QString& line : run.out.split(u'\n', Qt::SkipEmptyParts)) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(line.toUtf8(), &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
        EXPECT_TRUE(document.isObject()) << line.toStdString();
        documents.push_back(document.object());
    }
    return documents;
}

void ExpectDocumented(const QString& command, const std::vector<QJsonObject>& documents) {
    static const std::map<QString, DocumentedFields> documented = ReadmeFields();
    ASSERT_TRUE(documented.contains(command)) << command.toStdString();
    const DocumentedFields& fields = documented.at(command);
    std::set<QString> seen;
    for (const QJsonObject& document : documents) {
        std::set<QString> paths;
        Paths(document, QString(), paths);
        for (const QString& path : paths)
            EXPECT_TRUE(fields.all.contains(path))
                << command.toStdString() << ": " << path.toStdString() << " is not documented";
        seen.insert(paths.begin(), paths.end());
    }
    for (const QString& field : fields.required) {
        if (!field.contains(u'.')) {
            EXPECT_TRUE(seen.contains(field))
                << command.toStdString() << ": no " << field.toStdString();
        }
    }
}

class CliJsonTest : public testing::Test {
protected:
    static void SetUpTestSuite() { device_ = std::make_unique<fixtures::DemoDevice>(); }
    static void TearDownTestSuite() { device_.reset(); }

    static QString Port() { return QString::number(device_->Port()); }
    static QString Target() { return "127.0.0.1:" + Port(); }

    // The example map as a request file for the demo device of this test.
    QString ExampleRequests() {
        const QString out = QString::fromStdString(dir_.File("demo-map.Req"));
        const fixtures::CliResult imported = RunCli(
            {"import-map", QString::fromStdString(fixtures::SourceDir()) + "/examples/demo-map.csv",
             "--out", out, "--tcp", Target()});
        EXPECT_EQ(imported.exitCode, 0) << imported.err.toStdString();
        return out;
    }

    static std::unique_ptr<fixtures::DemoDevice> device_;
    fixtures::TempDir dir_;
};

std::unique_ptr<fixtures::DemoDevice> CliJsonTest::device_;

TEST_F(CliJsonTest, ExecIsOneObjectWithNumbersAsNumbers) {
    const fixtures::CliResult run = RunCli({"exec", "--tcp", Target(), "--slave", "1", "--function",
                                            "3", "--address", "100", "--length", "2", "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const std::vector<QJsonObject> documents = Documents(run);
    ASSERT_EQ(documents.size(), 1u);
    const QJsonObject& object = documents.front();
    EXPECT_EQ(object["result"], 1);
    EXPECT_EQ(object["message"], "Ok");
    EXPECT_EQ(object["data"], QJsonArray({100, 101}));
    EXPECT_TRUE(object["response_ms"].isDouble());
    EXPECT_EQ(object["sent"], "01-00-00-00-00-06-01-03-00-64-00-02");
    ExpectDocumented("exec", documents);
}

TEST_F(CliJsonTest, ExecRowsAndFailures) {
    const fixtures::CliResult rows =
        RunCli({"exec", "--tcp", Target(), "--slave", "1", "--function", "43", "--json"});
    ASSERT_EQ(rows.exitCode, 0) << rows.err.toStdString();
    const std::vector<QJsonObject> identified = Documents(rows);
    ASSERT_EQ(identified.size(), 1u);
    EXPECT_FALSE(identified.front()["rows"].toArray().isEmpty());
    ExpectDocumented("exec", identified);

    const fixtures::CliResult failed =
        RunCli({"exec", "--tcp", Target(), "--slave", "1", "--function", "3", "--address", "65000",
                "--length", "125", "--json"});
    EXPECT_EQ(failed.exitCode, 1);
    const std::vector<QJsonObject> exception = Documents(failed);
    ASSERT_EQ(exception.size(), 1u);
    EXPECT_EQ(exception.front()["result"], 4);
    EXPECT_TRUE(exception.front()["message"].toString().startsWith("Exception 2"))
        << exception.front()["message"].toString().toStdString();
    EXPECT_EQ(exception.front()["data"], QJsonArray());
}

TEST_F(CliJsonTest, RunPrintsAnObjectPerRunThenTheStatisticsAndTables) {
    const QString requests = ExampleRequests();
    const fixtures::CliResult run = RunCli({"run", requests, "--loop", "2", "--interval", "10",
                                            "--stats", "--table", "--watch", "0", "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const std::vector<QJsonObject> documents = Documents(run);
    // Six requests, two passes, and the closing object.
    ASSERT_EQ(documents.size(), 13u);
    for (std::size_t i = 0; i < 12; ++i) {
        EXPECT_EQ(documents[i]["index"], static_cast<int>(i % 6));
        EXPECT_EQ(documents[i]["result"], 1);
    }
    EXPECT_EQ(documents[0]["watch"].toObject()["state"], "new");
    const QJsonObject& summary = documents.back();
    ASSERT_EQ(summary["statistics"].toArray().size(), 6);
    EXPECT_EQ(summary["statistics"].toArray()[0].toObject()["sent"], 2);
    ASSERT_EQ(summary["tables"].toArray().size(), 6);
    ExpectDocumented("run", documents);
}

TEST_F(CliJsonTest, RunWithoutALoopIsOneDocumentHoldingItsRuns) {
    const fixtures::CliResult run = RunCli({"run", ExampleRequests(), "--stats", "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    QJsonParseError error;
    QJsonObject document = QJsonDocument::fromJson(run.out.toUtf8(), &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << run.out.toStdString();
    const QJsonArray runs = document.take("runs").toArray();
    ASSERT_EQ(runs.size(), 6);
    std::vector<QJsonObject> documents{document};
    for (qsizetype i = 0; i < runs.size(); ++i) {
        EXPECT_EQ(runs[i].toObject()["index"], static_cast<int>(i));
        documents.push_back(runs[i].toObject());
    }
    EXPECT_EQ(document["statistics"].toArray().size(), 6);
    ExpectDocumented("run", documents);

    const QString empty = QString::fromStdString(dir_.File("empty.Req"));
    fixtures::WriteFile(empty.toStdString(), std::string(kRequestFieldDefinition) + "\n");
    const fixtures::CliResult none = RunCli({"run", empty, "--json"});
    EXPECT_EQ(none.out.trimmed(), "{\"runs\":[]}");
}

TEST_F(CliJsonTest, TableCellsThatAreTextsStayTexts) {
    // 0x1305 at the first setpoint; "12" and NUL padding in the label's registers.
    for (const QStringList& write : {QStringList{"--address", "100", "--values", "4869"},
                                     QStringList{"--address", "110", "--values", "12594,0,0,0"}}) {
        const fixtures::CliResult written = RunCli(
            QStringList{"exec", "--tcp", Target(), "--slave", "1", "--function", "16"} + write);
        ASSERT_EQ(written.exitCode, 0) << written.err.toStdString();
    }
    const fixtures::CliResult run =
        RunCli({"run", ExampleRequests(), "--table", "--formats", "ascii", "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QJsonArray tables = QJsonDocument::fromJson(run.out.toUtf8())["tables"].toArray();
    ASSERT_EQ(tables.size(), 6);
    const auto row = [&tables](int table, int index) {
        return tables[table].toObject()["rows"].toArray()[index].toArray();
    };
    const QJsonArray header = row(3, 0);
    ASSERT_EQ(header.size(), 11);
    EXPECT_EQ(header[4], "Hex");
    EXPECT_EQ(header[8], "ascii");
    EXPECT_EQ(header[9], "Map value");
    const QJsonArray setpoint = row(3, 1);
    EXPECT_EQ(setpoint[0], "%MW100");
    EXPECT_EQ(setpoint[1], 4869);
    EXPECT_EQ(setpoint[4], "1305");
    EXPECT_EQ(setpoint[5], "0001001100000101");
    EXPECT_EQ(setpoint[8], "..");
    EXPECT_EQ(setpoint[9], 486.9);
    EXPECT_EQ(setpoint[10], "bar");
    const QJsonArray label = row(4, 1);
    EXPECT_EQ(label[1], 12594);
    EXPECT_EQ(label[8], "12");
    EXPECT_EQ(label[9], "12");
    EXPECT_TRUE(label[10].isNull());
}

TEST_F(CliJsonTest, ListGivesEachFieldByItsKind) {
    const fixtures::CliResult run = RunCli({"list", ExampleRequests(), "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const std::vector<QJsonObject> documents = Documents(run);
    ASSERT_EQ(documents.size(), 1u);
    const QJsonArray requests = documents.front()["requests"].toArray();
    ASSERT_EQ(requests.size(), 6);
    // The coils come first, then the holding registers from 0.
    const QJsonObject first = requests[2].toObject();
    EXPECT_EQ(first["port"], device_->Port());
    EXPECT_EQ(first["function"], "ReadNHoldingRegister");
    EXPECT_EQ(first["length"], 3);
    EXPECT_EQ(first["swap"], false);
    EXPECT_EQ(first["result"], QJsonValue::Null);
    EXPECT_EQ(first["name_result"], "Counter|Sine");
    ExpectDocumented("list", documents);
}

TEST_F(CliJsonTest, CheckIsOneDocumentWithTheCounts) {
    const fixtures::CliResult run = RunCli({"check", ExampleRequests(), "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const std::vector<QJsonObject> documents = Documents(run);
    ASSERT_EQ(documents.size(), 1u);
    EXPECT_EQ(documents.front()["passed"], 6);
    EXPECT_EQ(documents.front()["failed"], 0);
    EXPECT_EQ(documents.front()["outcome"], "passed");
    EXPECT_EQ(documents.front()["checks"].toArray()[0].toObject()["result"], 1);
    ExpectDocumented("check", documents);
}

TEST_F(CliJsonTest, ScanGivesEachProbe) {
    const fixtures::CliResult run =
        RunCli({"scan", "--tcp", "127.0.0.1", "--port", Port(), "--slaves", "1-2", "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const std::vector<QJsonObject> documents = Documents(run);
    ASSERT_EQ(documents.size(), 1u);
    const QJsonArray probes = documents.front()["probes"].toArray();
    ASSERT_EQ(probes.size(), 2);
    EXPECT_EQ(probes[0].toObject()["host"], "127.0.0.1");
    EXPECT_EQ(probes[0].toObject()["slave"], 1);
    EXPECT_EQ(probes[0].toObject()["result"], 1);
    ExpectDocumented("scan", documents);
}

TEST_F(CliJsonTest, TransferGivesItsStatusesAndOutcome) {
    const QString data = QString::fromStdString(dir_.File("regs.data"));
    const fixtures::CliResult get =
        RunCli({"transfer", "get", "--tcp", Target(), "--slave", "1", "--address", "100",
                "--length", "10", "--file", data, "--json"});
    ASSERT_EQ(get.exitCode, 0) << get.err.toStdString();
    const std::vector<QJsonObject> documents = Documents(get);
    ASSERT_EQ(documents.size(), 1u);
    EXPECT_EQ(documents.front()["result"], 0);
    EXPECT_EQ(documents.front()["outcome"], "terminated");
    EXPECT_EQ(documents.front()["length"], 10);
    EXPECT_FALSE(documents.front()["statuses"].toArray().isEmpty());
    ExpectDocumented("transfer", documents);

    const fixtures::CliResult refused =
        RunCli({"transfer", "send", "--tcp", Target(), "--slave", "1", "--file",
                QString::fromStdString(dir_.File("missing.data")), "--json"});
    EXPECT_EQ(refused.exitCode, 2);
    const std::vector<QJsonObject> refusal = Documents(refused);
    ASSERT_EQ(refusal.size(), 1u);
    EXPECT_EQ(refusal.front()["outcome"], "refused");
    EXPECT_FALSE(refusal.front()["message"].toString().isEmpty());
}

} // namespace
