#pragma once

#include "platform/translation.h"
#include "requests/address_notation.h"
#include "requests/device_connection.h"
#include "requests/field_ranges.h"
#include "requests/function_parameters.h"
#include "requests/ip_address_field.h"
#include "requests/number_field.h"
#include "requests/request_record.h"
#include "requests/write_fields.h"
#include "requests/write_format_catalog.h"

#include <QString>
#include <array>
#include <functional>
#include <optional>
#include <vector>

// The window that shows the editor: it shows the editor's state modally, lets the user change
// it, and returns once the editor has a modal result.
class TRequestEditorView {
public:
    virtual ~TRequestEditorView() = default;
    virtual void Execute() = 0;
};

// A number the editor cannot store as typed, and why.
struct TNumberRefusal {
    const TNumberField* field;
    QString text;
};

// A check box of the editor: its state and whether the user may change it.
struct TCheckField {
    bool checked = false;
    bool enabled = true;
    // The user clicked it since a request was loaded.
    bool touched = false;
};

// A list of the editor: the item it stores and whether the user may change it.
template <typename T>
struct TListField {
    T value{};
    bool enabled = true;
};

// An item a list offers: what it stores and what it shows.
template <typename T>
struct TListItem {
    T value;
    QString text;
};

// A request's expectations as the editor holds them: the values one per line and the numbers as
// typed (empty: none), kept as they stand until "Ok" checks them.
struct TExpectationFields {
    QString values = {};
    QString exceptionCode = {};
    QString maxResponseMs = {};
    bool verifyWrite = false;

    bool operator==(const TExpectationFields&) const = default;
};

// Why "Ok" cannot store the expectations, and the field that needs the user.
struct TExpectationRefusal {
    enum class Field { Values, ExceptionCode, MaxResponseMs, VerifyWrite };
    Field field = Field::Values;
    QString text;
};

// How the editor reads, checks and stores expectations: the checks give it, since what an
// expectation means is theirs. Without them the editor neither shows nor touches expectations.
struct TExpectationRules {
    std::function<TExpectationFields(const TRequestRecord&)> read;
    // Why the fields cannot go into a request of `function` (a position) reading `length`.
    std::function<std::optional<TExpectationRefusal>(const TExpectationFields&, int function,
                                                     int length)>
        refusal;
    // Stores the fields into a record whose request fields are already set.
    std::function<void(TRequestRecord&, const TExpectationFields&)> store;
    // What the number fields take, shown as their hints.
    FieldRange exceptionCodeRange{0, 0};
    FieldRange maxResponseMsRange{0, 0};
};

// The request editor: the fields of one request, the rules that enable them by function, and
// how a request is taken from and given to a record. The dialog is created once and keeps its
// values between calls, so "Add" starts from whatever it showed last.
class TRequestEditor {
public:
    static constexpr int kModalOk = 1;
    static constexpr int kModalCancel = 2;
    static constexpr int kNameLength = 40;
    static constexpr int kNoFunction = -1;

    TRequestEditor();

    void SetView(TRequestEditorView* view) { view_ = view; }

    // Show the dialog for a TCP request (IP fields shown) or a serial one (IP fields hidden,
    // still taken into the record); both return the modal result.
    int EditIPReq();
    int EditCOMReq();
    bool IpPanelVisible() const { return ipPanelVisible_; }

    int FunctionIndex() const { return function_; }
    // Selects a function (kNoFunction for none) and applies the function rules at once, so a
    // length set afterwards is limited by the new function's maximum.
    void SelectFunction(int position);
    // `FunctionCBoxChange`: limits the length and enables the fields of the selected function.
    void ApplyFunctionRules();
    // The first enabled number field whose typed text is no integer or lies outside its
    // range ("Slave 300 out of range (1 to 255)"); the port only when the IP fields show. A
    // typed write's value is refused when its format cannot hold it exactly.
    std::optional<TNumberRefusal> NumberRefusal() const;
    // What "Ok" would say of `field` as it stands, for the note under it while it is typed;
    // none when the field can be stored or is not used.
    std::optional<QString> NumberFieldRefusal(const TNumberField& field) const;
    // A parameter of a list the function cannot send: a sub-function or device id code read
    // from a file that is none the list offers, or no number at all.
    std::optional<QString> ParameterRefusal() const;

    // The formats a write can be typed in; until they are given, "Write as" offers the value
    // and the list only, and the list is checked when the request runs.
    void SetWriteFormats(TWriteFormatCatalog catalog) { formats_ = std::move(catalog); }
    // The notation the results show addresses in, asked each time the hint is shown.
    void SetAddressNotation(std::function<AddressNotation()> notation) {
        addressNotation_ = std::move(notation);
    }
    void SetExpectationRules(TExpectationRules rules) { expectationRules_ = std::move(rules); }
    bool EditsExpectations() const { return static_cast<bool>(expectationRules_.read); }
    const TExpectationRules& ExpectationRules() const { return expectationRules_; }
    // Why "Ok" cannot store the expectations as typed; none without a function or rules.
    std::optional<TExpectationRefusal> ExpectationRefusal() const;
    // What "Ok" would say of the expected exception or the maximum response time (`field`) as
    // typed, judged alone, for the note under it; none when it can be stored.
    std::optional<QString> ExpectedNumberRefusal(TExpectationRefusal::Field field) const;
    // "Verify after write" can be set: the function writes items, or it is set already and
    // the user may clear it.
    bool VerifyWriteEnabled() const;
    // The typed address as the results name it ("40101") when they count otherwise than the
    // protocol; empty when they do not, the function names no address or the text is none.
    QString AddressHint() const;
    // What "Write as" offers the selected function: the value as it always was (""), the list
    // for the multiple writes, the formats for the register writes. Empty for the others.
    std::vector<TListItem<QString>> WriteAsItems() const;
    // Picks how the value is written; the value field keeps its text and takes its meaning.
    void SelectWriteAs(const QString& writeAs);
    // The value field holds a typed write's value or list, not VALUE.
    bool IsTypedWrite() const;
    // What the value field takes when it holds a typed write ("0 to 65535"); none for VALUE.
    std::optional<QString> WriteRangeText() const;
    // The typed write a record gets: nothing unless "Write as" names one; a list typed with
    // "," is stored with the "|" every list of the program uses.
    TypedWrite TypedWriteToStore() const;

    // How the request reaches its device over TCP: as the setup says, in the clear, or over TLS
    // with the paths of TlsFiles.
    static std::vector<TListItem<DeviceSecurity>> SecurityItems();
    // Picks the request's security; the port follows a pick of TLS (from 502 to 802, the port
    // of Modbus over TLS) or away from it (back to 502) unless the user typed another one.
    void SelectSecurity(DeviceSecurity security);
    DeviceConnection Connection() const {
        return {SecurityCBox.value, TlsFiles, unreadableSecurity_};
    }
    // Shows `connection` (a record's, a preset's) as it is; the port stays.
    void SetConnection(const DeviceConnection& connection);
    // Why "Ok" cannot store the connection (only while the IP fields show): TLS without a CA
    // file or pinned certificate, a certificate without its key.
    std::optional<TConnectionRefusal> ConnectionRefusal() const;

    static std::vector<TListItem<qint64>> SubFunctionItems();
    static std::vector<TListItem<qint64>> DeviceIdCodeItems();
    void SelectSubFunction(qint64 subFunction);
    void SelectDeviceIdCode(qint64 code);
    // The parameters as the fields hold them; broadcast only for a function that can.
    FunctionParameters Parameters() const;
    // Fills the parameter fields and "Write as" from a record whose function is `function`:
    // numbers as stored, so that "Ok" refuses one out of range rather than changing it.
    void LoadExtraFields(const TRequestRecord& record, int function);

    // The value that goes into a record: the bit for the coil writes, else the value field. A
    // loaded value the user left alone is kept as stored (2.9 is stored as the 2 the field
    // shows, which writes the same word; "Ok" refuses one no register holds). 0 for a typed
    // write, which sends its own value, and for a function that sends none while the field
    // holds a text that is no value ("11,22,33" from a list): never its lower limit.
    double ValueToWrite() const;

    // "Ok" and Enter: false, and the dialog stays open, when no function is selected (every
    // request must name one of the functions), when the shown IP address is not
    // complete, when a number is refused (`NumberRefusal`), the connection or the expectations
    // cannot be stored (`ConnectionRefusal`, `ExpectationRefusal`): nothing is brought into
    // range.
    // Afterwards every field shows the value it stores.
    bool Confirm();
    // Escape and closing the window; the fields show the values they store.
    void Cancel();
    // Why `Confirm` refused: the function list or the IP address field needs the user.
    bool NeedsFunction() const { return function_ == kNoFunction; }
    bool NeedsIpAddress() const { return ipPanelVisible_ && !IPAdrEdit.TextComplete(); }
    int ModalResult() const { return modalResult_; }

    // Fills the fields from a request, its numbers as stored: one outside its field's range is
    // refused by "Ok" until the user mends it, never changed unseen.
    void LoadFromRecord(const TRequestRecord& record);
    // Shows a stored VALUE for the selected function: a register value as the integer it writes
    // when the field can hold it, else as stored; a coil write as its bit. It is kept as stored
    // until the user types a value, clicks the bit or picks another function.
    void ShowStoredValue(double value, const QString& storedText);
    // Sets the request fields the editor owns; `ID` and the outcome fields are left alone.
    void StoreIntoRecord(TRequestRecord& record) const;

    QString NameEdit;
    TIpAddressField IPAdrEdit{QStringLiteral("127.0.0.1")};
    TNumberField IPPortEdit{0, 65535, 502};
    TListField<DeviceSecurity> SecurityCBox{DeviceSecurity::AsSetup};
    TlsSettings TlsFiles;
    TNumberField SlaveAdrEdit{1, 255, 1};
    TNumberField VarAdrEdit{0, 90000, 0};
    TNumberField VarLengthEdit{1, 250, 1};
    // Both forms of a register's 16 bits: -1 and 65535 write the same word.
    TNumberField ValueEdit{-32768, 65535, 0};
    TCheckField BitCBox;
    TCheckField SwapCBox;
    TListField<QString> WriteAsCBox;
    TNumberField WriteAdrEdit{0, 65535, 0};
    TNumberField AndMaskEdit{0, 65535, 0xFFFF, TNumberField::Base::Hexadecimal};
    TNumberField OrMaskEdit{0, 65535, 0, TNumberField::Base::Hexadecimal};
    TListField<qint64> SubFunctionCBox{0};
    TListField<qint64> DeviceIdCodeCBox{1};
    TNumberField ObjectIdEdit{0, 255, 0};
    TCheckField BroadcastCBox;
    // The row names of the request being edited; no field shows them, the editor carries them.
    QString NameResult;
    TExpectationFields Expectations;

private:
    int Show(bool ipPanelVisible);
    // Sets the length's maximum and enables the function's fields; no number is changed.
    void EnableFunctionFields();
    // The loaded value is still the one shown: not typed over, its bit not clicked.
    bool KeepsStoredValue() const;
    // The function, as chosen, sends no VALUE, and the value field holds a text that is none.
    bool HoldsTextOfNoValue() const;
    // Once the user changed the value, the field holds it and the stored one is forgotten.
    void ForgetStoredValueIfChanged();
    std::array<std::pair<const TNumberField*, LaterText>, 8> NamedNumberFields() const;
    std::optional<QString> ValueRefusal() const;
    std::optional<QString> TypedWriteRefusal() const;
    // The item of "Write as" named `writeAs`, letter case ignored, when the function offers it.
    std::optional<QString> OfferedWriteAs(const QString& writeAs) const;
    // Keeps "Write as" when the selected function offers it, else the value as it always was.
    void KeepOfferedWriteAs();
    // A stored value truncated, when the value field can hold it.
    std::optional<int> ValueFieldInteger(double value) const;
    // A typed number beyond its range shows the limit it is stored as; an incomplete address
    // shows the stored one.
    void ShowStoredValues();

    TRequestEditorView* view_ = nullptr;
    int function_ = kNoFunction;
    bool ipPanelVisible_ = true;
    int modalResult_ = kModalCancel;
    // The VALUE of the request or model last loaded, while it is kept (`KeepsStoredValue`).
    std::optional<double> storedValue_;
    TWriteFormatCatalog formats_;
    // Why a loaded sub-function or device id code is no number, until the user picks one.
    std::optional<QString> unreadableChoice_;
    std::function<AddressNotation()> addressNotation_;
    TExpectationRules expectationRules_;
    // A loaded TLS choice that is neither 0 nor 1, until the user picks one.
    QString unreadableSecurity_;
};
