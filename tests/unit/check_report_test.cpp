#include "checks/check_report.h"
#include "requests/function_codes.h"
#include "tests/fixtures/records.h"

#include <QTimeZone>
#include <QXmlStreamReader>
#include <gtest/gtest.h>
#include <map>

namespace {

// A name and a device text as a hostile file and device could make them.
const QString kHostileName = QStringLiteral("<script>alert(\"x\")</script> & \x01");

CheckReport TwoChecks() {
    CheckEntry passed;
    passed.index = 0;
    passed.asked = fixtures::RequestRecord(
        {.function = mbfcReadNHoldingRegister, .address = 100, .length = 2, .name = "Setpoint"});
    passed.device = QStringLiteral("127.0.0.1:1502");
    passed.evaluation.items = {{"An answer", "Ok", true, -1},
                               {"%MW100 float32-cdab 19.5 to 20.5", "20", true, 0}};
    passed.responseMs = 12;
    passed.frames = {{"Request", "00-01-00-00-00-06-01-03-00-64-00-02",
                      "00-01-00-00-00-07-01-03-04-00-00-41-A0"}};
    CheckEntry failed;
    failed.index = 1;
    failed.asked = fixtures::RequestRecord(
        {.function = mbfcReadNHoldingRegister, .address = 5, .length = 1, .name = kHostileName});
    failed.device = QStringLiteral("127.0.0.1:1502");
    failed.evaluation.items = {{"An answer", "Ok", true, -1}, {"%MW5 uint16 = 6", "<5>", false, 0}};
    failed.responseMs = 1500;
    failed.frames = {{"Request", "", ""}};
    return {QDateTime(QDate(2026, 5, 6), QTime(7, 8, 9), QTimeZone(3600)), {passed, failed}};
}

struct TestCase {
    QString name;
    QString time;
    QString failure;
    QString output;
};

struct JUnit {
    std::map<QString, QString> suite;
    std::vector<TestCase> cases;
    QString error;
};

JUnit ReadJUnit(const QByteArray& bytes) {
    JUnit junit;
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"testsuite") {
            for (const QXmlStreamAttribute& attribute : xml.attributes())
                junit.suite[attribute.name().toString()] = attribute.value().toString();
        } else if (xml.name() == u"testcase") {
            junit.cases.push_back({xml.attributes().value("name").toString(),
                                   xml.attributes().value("time").toString(),
                                   {},
                                   {}});
        } else if (xml.name() == u"failure") {
            junit.cases.back().failure = xml.attributes().value("message").toString();
        } else if (xml.name() == u"system-out") {
            junit.cases.back().output = xml.readElementText();
        }
    }
    junit.error = xml.errorString();
    return junit;
}

} // namespace

TEST(CheckReport, JUnitHasOneCaseARequestAndAFailureForEachThatFailed) {
    const JUnit junit = ReadJUnit(CheckReportJUnit(TwoChecks(), "/plant/line 1.Req"));
    ASSERT_EQ(junit.error, "");
    EXPECT_EQ(junit.suite.at("name"), "line 1");
    EXPECT_EQ(junit.suite.at("tests"), "2");
    EXPECT_EQ(junit.suite.at("failures"), "1");
    EXPECT_EQ(junit.suite.at("timestamp"), "2026-05-06T07:08:09+01:00");
    ASSERT_EQ(junit.cases.size(), 2u);
    EXPECT_EQ(junit.cases[0].name, "0 Setpoint");
    EXPECT_EQ(junit.cases[0].time, "0.012");
    EXPECT_EQ(junit.cases[0].failure, "");
    EXPECT_TRUE(junit.cases[0].output.contains("00-01-00-00-00-07-01-03-04-00-00-41-A0"));
    // The control character a file may hold would make the XML unreadable.
    EXPECT_EQ(junit.cases[1].name,
              QStringLiteral("1 <script>alert(\"x\")</script> & ") + QChar::ReplacementCharacter);
    EXPECT_EQ(junit.cases[1].time, "1.500");
    EXPECT_EQ(junit.cases[1].failure, "Expected %MW5 uint16 = 6, got <5>");
}

TEST(CheckReport, HtmlCountsAtTheTopAndEscapesWhatFilesAndDevicesSay) {
    const QString html = QString::fromUtf8(CheckReportHtml(TwoChecks(), "/plant/line 1.Req"));
    const qsizetype counts = html.indexOf("1 passed");
    EXPECT_GT(counts, 0);
    EXPECT_GT(html.indexOf("1 failed"), counts);
    EXPECT_LT(counts, html.indexOf("<table class=\"checks\">"));
    for (const char* shown :
         {"127.0.0.1:1502", "2026-05-06T07:08:09+01:00", "/plant/line 1.Req", "Setpoint",
          "%MW100 float32-cdab 19.5 to 20.5", "00-01-00-00-00-06-01-03-00-64-00-02",
          "&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt; &amp; \xEF\xBF\xBD", "&lt;5&gt;",
          "ReadNHoldingRegister, slave 1, address 5, 1 items", "1500 ms"})
        EXPECT_TRUE(html.contains(QString::fromUtf8(shown))) << shown;
    EXPECT_FALSE(html.contains("<script>"));
    EXPECT_FALSE(html.contains(QChar(1)));
    // Self-contained: nothing is fetched from elsewhere.
    EXPECT_FALSE(html.contains("src=") || html.contains("href="));
}

TEST(CheckReport, TheWindowKeepsThePageBesideTheRequestFile) {
    const QDateTime time(QDate(2026, 12, 16), QTime(8, 30, 5));
    EXPECT_EQ(CheckReportPath("/plant/line 1.v2.Req", time, "/tmp"),
              "/plant/line 1.v2-check-20261216-083005.html");
    EXPECT_EQ(CheckReportPath("", time, "/tmp"), "/tmp/check-20261216-083005.html");
}
