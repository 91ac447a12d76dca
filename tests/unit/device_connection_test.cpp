#include "requests/device_connection.h"
#include "requests/request_editor.h"
#include "tests/fixtures/qstring_print.h"
#include "tests/fixtures/records.h"

#include <gtest/gtest.h>

namespace {

TEST(DeviceConnection, GoesThroughARecordAndARecordWithoutOneHasNoField) {
    const DeviceConnection cases[] = {
        {},
        {DeviceSecurity::Plain, {}},
        {DeviceSecurity::Tls, {"/a b/ca,1.pem", "", "c.pem", "c.key"}},
        {DeviceSecurity::Tls, {"", "device.pem", "", ""}},
    };
    for (const DeviceConnection& connection : cases) {
        TRequestRecord record = fixtures::RequestRecord({});
        StoreDeviceConnection(record, connection);
        EXPECT_EQ(ReadDeviceConnection(record), connection);
        if (connection.security == DeviceSecurity::AsSetup) {
            EXPECT_TRUE(record.ExtraFields().isEmpty());
        }
    }
    // An unreadable choice is written back as it stood, the paths left: an edit where the IP
    // fields are hidden must not turn it into "as the setup", which might be in the clear.
    TRequestRecord unreadable = fixtures::RequestRecord({});
    StoreDeviceConnection(unreadable, cases[2]);
    unreadable.SetExtraText(kTlsDeclaration, QStringLiteral("yes"));
    const TRequestRecord stored = unreadable;
    StoreDeviceConnection(unreadable, ReadDeviceConnection(unreadable));
    EXPECT_EQ(unreadable, stored);

    // Plain drops the paths a TLS choice stored before.
    TRequestRecord record = fixtures::RequestRecord({});
    StoreDeviceConnection(record, cases[2]);
    StoreDeviceConnection(record, cases[1]);
    EXPECT_EQ(record.ExtraFields().size(), 1);
}

TEST(DeviceConnection, TlsNeedsOneWayToTrustTheDeviceAndACertificateWithItsKey) {
    struct Case {
        TlsSettings tls;
        const char* refusal; // nullptr: none
    };
    const Case cases[] = {
        {{"ca.pem", "", "", ""}, nullptr},
        {{"", "pin.pem", "c.pem", "c.key"}, nullptr},
        {{"", "", "", ""}, "TLS needs either a CA file or a pinned certificate"},
        {{"ca.pem", "pin.pem", "", ""}, "TLS needs either a CA file or a pinned certificate"},
        {{"ca.pem", "", "c.pem", ""},
         "A client certificate needs its key, and a key its certificate"},
        {{"ca.pem", "", "", "c.key"},
         "A client certificate needs its key, and a key its certificate"},
        {{std::string(4097, 'a'), "", "", ""}, "CA file: the path is longer than 4096 characters"},
    };
    for (const Case& c : cases) {
        const std::optional<QString> refusal = DeviceConnectionError({DeviceSecurity::Tls, c.tls});
        EXPECT_EQ(refusal.value_or("none"), c.refusal ? QString(c.refusal) : QString("none"));
    }
    EXPECT_FALSE(DeviceConnectionError({DeviceSecurity::Plain, {"", "", "c.pem", ""}}));

    // A hand-edited choice that is no boolean connects nowhere, not as the setup says.
    TRequestRecord record = fixtures::RequestRecord({});
    record.SetExtraText(kTlsDeclaration, "yes");
    EXPECT_EQ(DeviceConnectionError(ReadDeviceConnection(record)).value_or(""),
              "TLS 'yes' is neither 0 nor 1");
    // The editor holds "Ok" until the user picks a choice.
    TRequestEditor editor;
    editor.LoadFromRecord(record);
    EXPECT_FALSE(editor.Confirm());
    editor.SelectSecurity(DeviceSecurity::Plain);
    EXPECT_TRUE(editor.Confirm());
}

TEST(DeviceConnection, OverridesTheSetupOnlyWhenTheRequestChoseItsOwn) {
    const TlsSettings setup{"setup-ca.pem", "", "", ""};
    const TlsSettings own{"own-ca.pem", "", "", ""};
    EXPECT_EQ(ConnectionTls({}, setup), setup);
    EXPECT_EQ(ConnectionTls({}, std::nullopt), std::nullopt);
    EXPECT_EQ(ConnectionTls({DeviceSecurity::Plain, {}}, setup), std::nullopt);
    EXPECT_EQ(ConnectionTls({DeviceSecurity::Tls, own}, std::nullopt), own);
}

TEST(DeviceConnection, TheEditorProposesThePortOfItsChoiceUnlessTheUserTypedAnother) {
    struct Case {
        const char* port;
        DeviceSecurity from, to;
        int portAfter;
    };
    const Case cases[] = {
        {"502", DeviceSecurity::AsSetup, DeviceSecurity::Tls, 802},
        {"802", DeviceSecurity::Tls, DeviceSecurity::Plain, 502},
        {"802", DeviceSecurity::Tls, DeviceSecurity::AsSetup, 502},
        {"1502", DeviceSecurity::AsSetup, DeviceSecurity::Tls, 1502},
        {"502", DeviceSecurity::AsSetup, DeviceSecurity::Plain, 502},
        {"802", DeviceSecurity::Tls, DeviceSecurity::Tls, 802},
    };
    for (const Case& c : cases) {
        TRequestEditor editor;
        editor.IPPortEdit.SetText(c.port);
        editor.SecurityCBox.value = c.from;
        editor.SelectSecurity(c.to);
        EXPECT_EQ(editor.IPPortEdit.Value(), c.portAfter) << c.port;
        EXPECT_EQ(editor.Connection().security, c.to);
    }
    // Shown fields only: a serial request keeps what it stores.
    TRequestEditor editor;
    editor.SelectFunction(mbfcReadCoilStatus);
    editor.SelectSecurity(DeviceSecurity::Tls);
    EXPECT_FALSE(editor.Confirm());
    EXPECT_EQ(editor.ConnectionRefusal().value_or(TConnectionRefusal{}).text,
              "TLS needs either a CA file or a pinned certificate");
    editor.TlsFiles.caFile = "ca.pem";
    EXPECT_TRUE(editor.Confirm());
}

} // namespace
