#pragma once

#include "requests/request_editor.h"

#include <QDialog>
#include <array>
#include <map>
#include <memory>
#include <utility>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class TFieldNote;
class TFittingScrollArea;
class TModelForm;
class TRequestModels;

// `TRequestForm`: the modal request editor, a view over `TRequestEditor`. Every change of a
// field goes to the model at once; the model's rules decide what is enabled.
class TRequestForm : public QDialog, public TRequestEditorView {
public:
    explicit TRequestForm(QWidget* parent = nullptr);
    ~TRequestForm() override;

    // The models the editor saves to and loads from; the model buttons work from then on.
    void AttachModels(TRequestModels& models);

    TRequestEditor& Editor() { return editor_; }

    int EditIPReq() { return editor_.EditIPReq(); }
    int EditCOMReq() { return editor_.EditCOMReq(); }

    void Execute() override;

    QLineEdit* NameEdit = nullptr;
    QLabel* IPAdrLabel = nullptr;
    QLineEdit* IPAdrEdit = nullptr;
    QLineEdit* IPPortEdit = nullptr;
    QComboBox* SecurityCBox = nullptr;
    // The paths of the request's own TLS, shown while it connects over TLS.
    QWidget* TlsFilesPanel = nullptr;
    QLineEdit* TlsCaEdit = nullptr;
    QLineEdit* TlsPinEdit = nullptr;
    QLineEdit* TlsCertEdit = nullptr;
    QLineEdit* TlsKeyEdit = nullptr;
    QLineEdit* SlaveAdrEdit = nullptr;
    QLineEdit* VarAdrEdit = nullptr;
    // The address as the results name it, when they count otherwise than the protocol.
    QLabel* VarAdrHint = nullptr;
    QLineEdit* VarLengthEdit = nullptr;
    QComboBox* FunctionCBox = nullptr;
    QLineEdit* ValueEdit = nullptr;
    QCheckBox* BitCBox = nullptr;
    QCheckBox* SwapCBox = nullptr;
    QComboBox* WriteAsCBox = nullptr;
    QLineEdit* WriteAdrEdit = nullptr;
    QLineEdit* AndMaskEdit = nullptr;
    QLineEdit* OrMaskEdit = nullptr;
    QComboBox* SubFunctionCBox = nullptr;
    QComboBox* DeviceIdCodeCBox = nullptr;
    QLineEdit* ObjectIdEdit = nullptr;
    QCheckBox* BroadcastCBox = nullptr;
    QPushButton* LoadBtn = nullptr;
    QPushButton* SaveModelBtn = nullptr;
    QPushButton* OkBtn = nullptr;
    // Shown when the editor is given expectation rules.
    QPlainTextEdit* ExpectValuesEdit = nullptr;
    QLineEdit* ExpectExceptionEdit = nullptr;
    QLineEdit* ExpectMaxMsEdit = nullptr;
    QCheckBox* VerifyWriteCBox = nullptr;
    // The panels scroll in it when the screen is too short for them.
    TFittingScrollArea* PanelsArea = nullptr;
    QWidget* IpPanel = nullptr;
    QWidget* BottomPanel = nullptr;
    QWidget* CheckPanel = nullptr;
    QMenu* IpPopupMenu = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    void BuildLayout();
    // Lets the panels take the height the screen leaves beside the buttons.
    void FitToScreen();
    // The note under a number entry, in the row below it.
    void AddNote(QGridLayout* rows, int row, QLineEdit* field);
    QWidget* BuildTopPanel();
    QWidget* BuildIpPanel();
    QWidget* BuildTlsFilesPanel(QWidget* parent);
    // A path field with its "..." button, which picks a PEM file.
    QLineEdit* PathEdit(QGridLayout* rows, int row, const QString& label,
                        std::string TlsSettings::*path);
    void ShowConnection();
    void ConnectionRefused(const TConnectionRefusal& refusal);
    QWidget* BuildBottomPanel();
    QWidget* BuildCheckPanel();
    void ConnectCheckFields();
    void ShowExpectationRefusal(const TExpectationRefusal& refusal);
    // The fields of the functions after the item functions, made before they are laid out.
    void BuildParameterFields(QWidget* panel);
    QHBoxLayout* BuildModelButtons();
    QLineEdit* NumberEdit(TNumberField& field);
    // Each number entry with the editor field it shows.
    std::array<std::pair<QLineEdit*, const TNumberField*>, 9> NumberEdits() const;
    QLineEdit* NumberEditOf(const TNumberField* field) const;
    void AlignLabels();
    void ConnectFields();

    // Puts the model's values and enabled states into the widgets.
    void ShowEditor();
    // Under each number entry, what "Ok" would say of it; nothing while it can be stored.
    void ShowNotes();
    // The range of a number field, as its hint and as the text of the empty field.
    static void ShowRange(QLineEdit* edit, const TNumberField& field);
    void FunctionCBoxChange(int position);
    void ConnectParameterFields();
    // Where "Ok" sends the user after a refusal of a number or a parameter list.
    void ShowRefusal(const QString& text, QWidget* field);
    void OkBtnClick();
    // "Load a model" and "Save as model".
    void LoadBtnClick();
    void SaveModelBtnClick();
    void IpOpenMenuClick();
    void IpSaveConfigClick();

    TRequestEditor editor_;
    TRequestModels* models_ = nullptr;
    std::unique_ptr<TModelForm> modelForm_;
    QList<QLabel*> labels_;
    std::map<const QLineEdit*, TFieldNote*> notes_;
    QHBoxLayout* buttonRow_ = nullptr;
    int pressedKey_ = 0;
};
