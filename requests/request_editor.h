#pragma once

#include "requests/ip_address_field.h"
#include "requests/number_field.h"
#include "requests/request_record.h"

#include <QString>
#include <optional>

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
    // range ("Slave 300 out of range (1 to 255)"); the port only when the IP fields show.
    std::optional<TNumberRefusal> NumberRefusal() const;

    // The value that goes into a record: the bit for the coil writes, else the value field. A
    // loaded value the user left alone is kept as stored (70000 and 1E30 stay; 2.9 is stored
    // as the 2 the field shows, which writes the same word).
    double ValueToWrite() const;

    // "Ok" and Enter: false, and the dialog stays open, when no function is selected (every
    // request must name one of the eight functions), when the shown IP address is not
    // complete or when a number is refused (`NumberRefusal`): nothing is brought into range.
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
    TNumberField SlaveAdrEdit{1, 255, 1};
    TNumberField VarAdrEdit{0, 90000, 0};
    TNumberField VarLengthEdit{1, 250, 1};
    // Both forms of a register's 16 bits: -1 and 65535 write the same word.
    TNumberField ValueEdit{-32768, 65535, 0};
    TCheckField BitCBox;
    TCheckField SwapCBox;
    // The row names of the request being edited; no field shows them, the editor carries them.
    QString NameResult;

private:
    int Show(bool ipPanelVisible);
    // Sets the length's maximum and enables the function's fields; no number is changed.
    void EnableFunctionFields();
    // The loaded value is still the one shown: not typed over, its bit not clicked.
    bool KeepsStoredValue() const;
    // Once the user changed the value, the field holds it and the stored one is forgotten.
    void ForgetStoredValueIfChanged();
    std::optional<QString> ValueRefusal() const;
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
};
