#include "platform/file_read.h"
#include "requests/request_file.h"
#include "requests/request_table.h"
#include "requests/write_fields.h"
#include "tests/fixtures/records.h"
#include "tests/fixtures/temp_dir.h"
#include "tests/fixtures/unreadable_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QByteArray kHeader = QByteArray(kRequestFieldDefinition) + "\r\n";

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

using fixtures::WriteAll;

TRequestRecord Named(const QString& name) {
    TRequestRecord record;
    record.SetDateTime(RequestField::ID, QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)));
    record.SetString(RequestField::FUNCTION, "ReadCoilStatus");
    record.SetString(RequestField::NAME, name);
    return record;
}

class RequestFileTest : public ::testing::Test {
protected:
    QString Path(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

} // namespace

TEST_F(RequestFileTest, WritesTheExampleFileByteForByte) {
    const TRequestRecord first =
        fixtures::RequestRecord({.created = QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9))});
    TRequestRecord second = first;
    second.SetDateTime(RequestField::ID, QDateTime(QDate(2024, 5, 6), QTime(7, 9, 30)));
    second.SetString(RequestField::FUNCTION, "ReadNHoldingRegister");
    second.SetInteger(RequestField::ADDRESS, 100);
    second.SetInteger(RequestField::LENGTH, 2);
    second.SetBoolean(RequestField::SWAP, true);

    WriteRequestFile(Path("two.Req"), {first, second});
    EXPECT_EQ(
        ReadAll(Path("two.Req")),
        kHeader +
            "2024-05-06 07:08:09,\"127.0.0.1\",502,1,\"ReadCoilStatus\",0,1,0,,,,\"\",\"\",,0,\r\n"
            "2024-05-06 07:09:30,\"127.0.0.1\",502,1,\"ReadNHoldingRegister\",100,2,0,,,,"
            "\"\",\"\",,1,\r\n");
    EXPECT_EQ(ReadRequestFile(Path("two.Req")).records, QList<TRequestRecord>({first, second}));
}

TEST_F(RequestFileTest, EmptyListIsTheHeaderAlone) {
    WriteRequestFile(Path("empty.Req"), {});
    EXPECT_EQ(ReadAll(Path("empty.Req")), kHeader);
    EXPECT_TRUE(ReadRequestFile(Path("empty.Req")).records.isEmpty());
    EXPECT_TRUE(ReadRequestFile(Path("missing.Req")).records.isEmpty());
}

TEST_F(RequestFileTest, NamesWithBreaksQuotesAndCommasRoundTrip) {
    const QList<TRequestRecord> records = {Named("two\r\nlines"), Named("say \"hi\", then go"),
                                           Named("bare\nLF"), Named("\"")};
    WriteRequestFile(Path("names.Req"), records);
    const QByteArray content = ReadAll(Path("names.Req"));
    EXPECT_TRUE(content.contains("\"two\r\nlines\""));
    EXPECT_TRUE(content.contains("\"say \"\"hi\"\", then go\""));
    EXPECT_EQ(ReadRequestFile(Path("names.Req")).records, records);
}

TEST_F(RequestFileTest, ColumnsAreTakenByPosition) {
    const QList<TRequestRecord> records =
        ParseRequestFile(kHeader +
                         "2024-05-06 07:08:09,\"10.0.0.1\",503,2,\"WriteCoil\",5,1,1,1,\"Ok\"\r\n"
                         "\r\n"
                         "2024-05-06 07:08:09,a,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17\n"
                         "only one column\r")
            .records;
    ASSERT_EQ(records.size(), 3);
    EXPECT_EQ(records[0].AsString(RequestField::RESULT_MSG), "Ok");
    for (int field = int(RequestField::DATA); field < kRequestFieldCount; ++field)
        EXPECT_TRUE(records[0].Text(RequestField(field)).isEmpty());
    EXPECT_EQ(records[1].AsString(RequestField::IP), "a");
    EXPECT_EQ(records[1].AsString(RequestField::RESPONSE_TIME), "14");
    EXPECT_EQ(records[2].AsString(RequestField::ID), "");
    EXPECT_EQ(records[2].Text(RequestField::ID), "only one column");
}

// Fields beyond the sixteen are declared after them in the definition line and written only
// when a request uses them; a field this program does not know is kept as read and saved back.
TEST_F(RequestFileTest, DeclaredFieldsBeyondTheSixteenRoundTrip) {
    const QByteArray request =
        "2024-05-06 07:08:09,\"127.0.0.1\",502,1,\"WriteNRegister\",0,2,0,,,,\"\",\"\",,0,";
    const QByteArray content =
        QByteArray(kRequestFieldDefinition) + ",WRITE_AS:$16,FUTURE_FIELD:$40\r\n" + request +
        ",\"float32-abcd\",\r\n" + request + ",,\"kept\"\r\n" + request + ",,\r\n";
    const QList<TRequestRecord> records = ParseRequestFile(content).records;
    ASSERT_EQ(records.size(), 3);
    EXPECT_EQ(records[0].ExtraText("write_as"), "\"float32-abcd\"");
    EXPECT_EQ(records[0].ExtraText("FUTURE_FIELD"), "");
    EXPECT_EQ(records[1].ExtraText("FUTURE_FIELD"), "\"kept\"");
    EXPECT_TRUE(records[2].ExtraFields().isEmpty());
    EXPECT_EQ(FormatRequestFile(records), content);
    // Only what the requests use is declared; none, and the file is as it always was.
    EXPECT_EQ(FormatRequestFile({records[1], records[2]}), QByteArray(kRequestFieldDefinition) +
                                                               ",FUTURE_FIELD:$40\r\n" + request +
                                                               ",\"kept\"\r\n" + request + ",\r\n");
    EXPECT_EQ(FormatRequestFile({records[2]}), kHeader + request + "\r\n");
}

TEST_F(RequestFileTest, ATypedWriteTravelsInItsTwoFields) {
    TRequestRecord record = Named("typed");
    StoreTypedWrite(record, {"float32-abcd", "-1.5"});
    const QByteArray file = FormatRequestFile({record});
    EXPECT_TRUE(file.startsWith(QByteArray(kRequestFieldDefinition) +
                                ",WRITE_AS:$16,WRITE_VALUE:$4000\r\n"))
        << file.toStdString();
    EXPECT_TRUE(file.endsWith(",\"float32-abcd\",\"-1.5\"\r\n")) << file.toStdString();
    EXPECT_EQ(ReadTypedWrite(ParseRequestFile(file).records.value(0)),
              (TypedWrite{"float32-abcd", "-1.5"}));
    StoreTypedWrite(record, {});
    EXPECT_EQ(record, Named("typed"));
    // A file's value longer than the field is read whole, for the write to judge, never cut.
    const QString longValue = QString(4000, u'0') + u'7';
    record.SetExtraText(kWriteValueDeclaration, u'"' + longValue + u'"');
    record.SetExtraText(kWriteAsDeclaration, QStringLiteral("\"float32-abcd-and-more\""));
    EXPECT_EQ(ReadTypedWrite(record), (TypedWrite{"float32-abcd-and-more", longValue}));
}

// Declarations end at the first column that is no field name of its own: a definition line
// some other tool wrote adds nothing.
TEST_F(RequestFileTest, OnlyWellFormedDeclarationsCount) {
    const QByteArray request = "2024-05-06 07:08:09,,,,\"ReadCoilStatus\",,,,,,,,,,,,a,b,c\r\n";
    const struct {
        const char* declared;
        QStringList fields;
    } cases[] = {
        {"", {}},
        {",WRITE_AS:$16,NAME,X", {"WRITE_AS:$16"}},
        {",write_as,WRITE_AS,X", {"write_as"}},
        {",two words,X", {}},
        {",X:$4,Y,Z", {"X:$4", "Y", "Z"}},
    };
    for (const auto& c : cases) {
        const TRequestRecord record =
            ParseRequestFile(QByteArray(kRequestFieldDefinition) + c.declared + "\r\n" + request)
                .records.value(0);
        QStringList fields;
        for (const ExtraFieldText& extra : record.ExtraFields())
            fields << extra.declaration;
        EXPECT_EQ(fields, c.fields) << c.declared;
    }
}

TEST_F(RequestFileTest, FirstLineIsDroppedWhateverItHoldsAndTheUserIsTold) {
    const QByteArray record =
        "2024-05-06 07:08:09,\"x\",502,1,\"ReadCoilStatus\",0,1,0,,,,\"\",\"\",,0,\r\n";
    const RequestFileContent two = ParseRequestFile(record + record);
    EXPECT_EQ(two.records.size(), 1);
    EXPECT_EQ(two.warning.toStdString(),
              "The first line is not the field-definition line and was skipped: "
              "2024-05-06 07:08:09,\"x\",502,1,\"ReadCoilS...");
    EXPECT_TRUE(ParseRequestFile(record).records.isEmpty());
    // The definition line is known by its first field, whatever follows it.
    for (const QByteArray& definition : {kHeader, QByteArray("\xEF\xBB\xBFID:@,IP\r\n"),
                                         QByteArray(" id ,x\n"), QByteArray("ID\r\n")}) {
        const RequestFileContent file = ParseRequestFile(definition + record);
        EXPECT_EQ(file.records.size(), 1) << definition.toStdString();
        EXPECT_TRUE(file.warning.isEmpty()) << definition.toStdString();
    }
    for (const QByteArray& nothingSkipped : {QByteArray(), QByteArray("\r\n")})
        EXPECT_TRUE(ParseRequestFile(nothingSkipped).warning.isEmpty());
    // Without its field-definition line, a file whose first record holds a quoted line break
    // loses that record only.
    const QByteArray twoLines = "2024-05-06 07:08:09,\"x\",502,1,\"Read\",0,1,0,,,,\"two\r\n"
                                "lines\",,,,\r\n";
    const QList<TRequestRecord> records = ParseRequestFile(twoLines + record + record).records;
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[0].AsString(RequestField::IP), "x");
    EXPECT_EQ(records[1].AsString(RequestField::IP), "x");
}

// Text that is no request file stops the load naming its line, and nothing of it counts: without
// the definition line only whole records are taken, and a quote never closed would take every
// line after it.
TEST_F(RequestFileTest, TextThatIsNoRequestFileStopsNamingTheLine) {
    QByteArray garbage;
    for (unsigned i = 0; i < 2 * 1024 * 1024; ++i)
        garbage.append(static_cast<char>((i * 7919 + i / 251) % 256));
    const QByteArray record = "2024-05-06 07:08:09,,,,,,,,,,,,,,,\r\n";
    const struct {
        const char* name;
        QByteArray content;
        std::string message;
    } cases[] = {
        {"short line without definition", record + record + "1,2,3\r\n",
         "Line 3 holds 3 of the 16 fields of a request, and the file has no field-definition "
         "line"},
        {"unclosed quote", kHeader + record + "\"a lone quote,\r\n" + record,
         "Line 3: a double quote is not closed"},
        {"unclosed quote after a quoted break",
         kHeader + ",,,,,,,,,,,\"two\r\nlines\"\r\n,,,,,,,,,,,\"open\r\n",
         "Line 4: a double quote is not closed"},
        {"unclosed quote on the first line", "\"ID:@\r\n" + record,
         "Line 1: a double quote is not closed"},
        {"no record names a function", kHeader + record + record + "a,b,c\r\n",
         "This is not a request file: none of its 3 records names a Modbus function"},
    };
    for (const auto& c : cases) {
        try {
            ParseRequestFile(c.content);
            ADD_FAILURE() << c.name << " loaded";
        } catch (const RequestFileError& error) {
            EXPECT_EQ(error.what(), c.message) << c.name;
        }
    }
    EXPECT_THROW(ParseRequestFile(garbage), RequestFileError);
}

// The loader refuses what it cannot read at once, and the list shown stays as it was.
TEST_F(RequestFileTest, UnreadableFilesAreRefusedAtOnceAndKeepTheList) {
    TRequestTable table;
    WriteRequestFile(Path("kept.Req"), {Named("a"), Named("b")});
    table.LoadFromFile(Path("kept.Req"));
    table.MoveTo(1);
    for (const fixtures::UnreadableFile& kind : fixtures::UnreadableFiles()) {
        const QString path = Path(QStringLiteral("%1.Req").arg(kind.name));
        kind.make(path, kMaxDocumentFileBytes);
        fixtures::ExpectQuick(
            [&] {
                try {
                    table.LoadFromFile(path);
                    ADD_FAILURE() << kind.name << " loaded";
                } catch (const RequestFileError& error) {
                    EXPECT_TRUE(QString::fromUtf8(error.what()).startsWith(kind.message(path)))
                        << kind.name << ": " << error.what();
                }
            },
            kind.name);
        EXPECT_EQ(table.RecordCount(), 2) << kind.name;
        EXPECT_EQ(table.CurrentIndex(), 1) << kind.name;
    }
}

TEST_F(RequestFileTest, CodePageUnlessAByteOrderMark) {
    const QByteArray name = "2024-05-06 07:08:09,,,,WriteCoil,,,,,,,\"Z\xe4hler \x80\"\r\n";
    EXPECT_EQ(ParseRequestFile(kHeader + name).records[0].AsString(RequestField::NAME),
              QString::fromUtf8("Zähler €"));
    const QByteArray utf8 =
        "\xEF\xBB\xBF" + kHeader + QString::fromUtf8(",,,,WriteCoil,,,,,,,\"Zähler ✓\"").toUtf8();
    EXPECT_EQ(ParseRequestFile(utf8).records[0].AsString(RequestField::NAME),
              QString::fromUtf8("Zähler ✓"));
    const QByteArray broken = "\xEF\xBB\xBF" + kHeader + ",,,,WriteCoil,,,,,,,\"\xC3\x28\xFF\"\r\n";
    EXPECT_EQ(ParseRequestFile(broken).records.size(), 1);
}

TEST_F(RequestFileTest, LineLimits) {
    const QByteArray fits =
        ",,,,WriteCoil,,,,,,,\"" + QByteArray(kMaxRequestLineLength - 22, 'a') + "\"";
    ASSERT_EQ(fits.size(), kMaxRequestLineLength);
    EXPECT_EQ(ParseRequestFile(kHeader + fits).records.size(), 1);
    try {
        ParseRequestFile(kHeader + "x" + fits);
        FAIL() << "a line of 16383 characters loaded";
    } catch (const RequestFileError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "CSV string is too long: x,,,,WriteCoil,,,,,,,\"" + std::string(18, 'a') + "...");
    }
    EXPECT_EQ(ParseRequestFile(kHeader + ",,,,WriteCoil" + QByteArray(115, ',')).records.size(), 1);
    EXPECT_THROW(ParseRequestFile(kHeader + QByteArray(120, ',')), RequestFileError);
}

TEST_F(RequestFileTest, DamagedFilesLoadOrStopWithAMessage) {
    QByteArray garbage;
    for (int i = 0; i < 5000; ++i)
        garbage.append(static_cast<char>((i * 7919) % 256));
    const QByteArray cases[] = {
        garbage,
        kHeader + "\"a lone quote that never closes,\r\n1,2,3\r\n",
        kHeader + QByteArray("a\0b,\"c\0d\",3", 11) + ",4,WriteCoil\r\n",
        kHeader + "2024-02-30 00:00:00,\"x\",99999999999,-99999999999,WriteCoil,,,1e999\r\n",
        kHeader + QByteArray(100 * 1024 * 1024, 'x'),
    };
    for (const QByteArray& content : cases) {
        try {
            for (const TRequestRecord& record : ParseRequestFile(content).records) {
                for (int field = 0; field < kRequestFieldCount; ++field)
                    record.AsString(RequestField(field));
            }
        } catch (const RequestFileError&) {
        }
    }
    const TRequestRecord dates = ParseRequestFile(cases[3]).records[0];
    EXPECT_FALSE(dates.AsDateTime(RequestField::ID).isValid());
    EXPECT_TRUE(dates.IsNull(RequestField::PORT));
    EXPECT_TRUE(dates.IsNull(RequestField::SLAVE));
    EXPECT_TRUE(dates.IsNull(RequestField::VALUE));
    EXPECT_EQ(ParseRequestFile(cases[2]).records[0].AsString(RequestField::IP), "c");
}

TEST_F(RequestFileTest, SaveCreatesFoldersAndAFailedSaveKeepsTheOldFile) {
    const QString nested = Path("a/b/c/list.Req");
    WriteRequestFile(nested, {Named("one")});
    EXPECT_EQ(ReadRequestFile(nested).records.size(), 1);
    WriteAll(Path("file"), "x");
    EXPECT_THROW(WriteRequestFile(Path("file/under/a/file.Req"), {}), RequestFileError);

    const QString blocked = Path("blocked.Req");
    WriteAll(blocked, "old content");
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const bool readOnlyFolderHolds = !QFile(Path("probe")).open(QIODevice::WriteOnly);
    if (readOnlyFolderHolds) { // root writes anyway
        EXPECT_THROW(WriteRequestFile(blocked, {Named("new")}), RequestFileError);
    }
    QFile::setPermissions(dir.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(ReadAll(blocked), "old content");
}

TEST_F(RequestFileTest, TableLoadReplacesRecordsAndKeepsThemOnError) {
    TRequestTable table;
    table.Open();
    WriteRequestFile(Path("three.Req"), {Named("a"), Named("b"), Named("c")});
    table.LoadFromFile(Path("three.Req"));
    EXPECT_EQ(table.RecordCount(), 3);
    EXPECT_EQ(table.CurrentIndex(), 0);
    WriteAll(Path("bad.Req"), kHeader + QByteArray(200, ','));
    table.MoveTo(2);
    EXPECT_THROW(table.LoadFromFile(Path("bad.Req")), RequestFileError);
    EXPECT_EQ(table.RecordCount(), 3);
    EXPECT_EQ(table.CurrentIndex(), 2);
}
