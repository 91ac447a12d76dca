#include "requests/request_form.h"

#include "platform/field_note_form.h"
#include "platform/fitting_scroll_area_form.h"
#include "platform/ini_file.h"
#include "platform/pem_file_field_form.h"
#include "platform/refusing_validator_form.h"
#include "platform/translation.h"
#include "requests/connection_preset.h"
#include "requests/function_codes.h"
#include "requests/model_form.h"
#include "requests/preset_dialog_form.h"
#include "requests/request_models.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QVBoxLayout>
#include <map>

namespace {

constexpr int kFieldWidth = 150;

bool IsEnter(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// A panel of label / field rows.
QGridLayout* RowsLayout(QWidget* panel) {
    auto* layout = new QGridLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setColumnStretch(1, 1);
    return layout;
}

// Fills a list with the items the editor offers and shows the one it stores (none when it
// stores a value no item has).
template <typename T>
void ShowList(QComboBox* box, const std::vector<TListItem<T>>& items, const TListField<T>& field) {
    box->clear();
    int current = -1;
    for (const TListItem<T>& item : items) {
        if (item.value == field.value)
            current = box->count();
        box->addItem(item.text);
    }
    box->setCurrentIndex(current);
    box->setEnabled(field.enabled);
}

// The item picked at `index` of a list filled by ShowList.
template <typename T>
std::optional<T> Picked(const std::vector<TListItem<T>>& items, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= items.size())
        return std::nullopt;
    return items[static_cast<std::size_t>(index)].value;
}

} // namespace

TRequestForm::TRequestForm(QWidget* parent) : QDialog(parent) {
    setObjectName("RequestForm");
    setWindowTitle(Translate("Request"));
    setModal(true);
    BuildLayout();
    ConnectFields();
    editor_.SetView(this);
    ShowEditor();
    // Enter and Escape act from every field, on the release of the key.
    installEventFilter(this);
    for (QWidget* child : findChildren<QWidget*>()) {
        if (!child->isWindow()) // the preset menu takes its own Enter
            child->installEventFilter(this);
    }
}

void TRequestForm::BuildLayout() {
    auto* layout = new QVBoxLayout(this);
    // The dialog takes the size of its visible panels, as far as the screen lets it; beyond, the
    // panels scroll and the buttons stay.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    auto* panels = new QWidget(this);
    auto* panelsLayout = new QVBoxLayout(panels);
    panelsLayout->setContentsMargins(0, 0, 0, 0);
    panelsLayout->addWidget(BuildTopPanel());
    panelsLayout->addWidget(IpPanel = BuildIpPanel());
    panelsLayout->addWidget(BottomPanel = BuildBottomPanel());
    panelsLayout->addWidget(CheckPanel = BuildCheckPanel());
    PanelsArea = new TFittingScrollArea(panels, this);
    PanelsArea->setObjectName("PanelsArea");
    layout->addWidget(PanelsArea);
    // "Load a model" and "Save as model" on the left, "Ok" on the right.
    buttonRow_ = BuildModelButtons();
    buttonRow_->addWidget(OkBtn);
    layout->addLayout(buttonRow_);
    AlignLabels();
    FitToScreen();
}

void TRequestForm::FitToScreen() {
    const QScreen* shownOn = screen();
    if (!shownOn)
        return;
    const QMargins margins = layout()->contentsMargins();
    const int besidePanels =
        margins.top() + margins.bottom() + layout()->spacing() + buttonRow_->sizeHint().height();
    PanelsArea->setMaximumHeight(WindowRoomHeight(*shownOn) - besidePanels);
}

void TRequestForm::AddNote(QGridLayout* rows, int row, QLineEdit* field) {
    auto* note = new TFieldNote(*field);
    rows->addWidget(note, row, 1);
    notes_[field] = note;
}

QWidget* TRequestForm::BuildTopPanel() {
    auto* panel = new QWidget(this);
    auto* rows = RowsLayout(panel);
    NameEdit = new QLineEdit(panel);
    NameEdit->setObjectName("NameEdit");
    NameEdit->setMaxLength(TRequestEditor::kNameLength);
    labels_ << new QLabel(Translate("Name"), panel);
    rows->addWidget(labels_.last(), 0, 0);
    rows->addWidget(NameEdit, 0, 1);
    return panel;
}

QWidget* TRequestForm::BuildIpPanel() {
    auto* panel = new QWidget(this);
    panel->setObjectName("IpPanel");
    auto* rows = RowsLayout(panel);
    IPAdrEdit = new QLineEdit(panel);
    IPAdrEdit->setObjectName("IPAdrEdit");
    IPAdrEdit->setFixedWidth(kFieldWidth);
    // Digits and dots only: four groups of up to three digits. A number over 255 stays as
    // typed, so that the user sees it, and "Ok" waits for a complete address.
    IPAdrLabel = new QLabel(Translate("IP Address"), panel);
    auto* addressRule = new TRefusingValidator(
        QRegularExpression(QStringLiteral("^[0-9]{0,3}(\\.[0-9]{0,3}){0,3}$")),
        IpAddressRule(IPAdrLabel->text()), *IPAdrEdit);
    labels_ << IPAdrLabel;
    IPPortEdit = NumberEdit(editor_.IPPortEdit);
    IPPortEdit->setObjectName("IPPortEdit");
    labels_ << new QLabel(Translate("IP Port"), panel);
    rows->addWidget(IPAdrLabel, 0, 0);
    rows->addWidget(IPAdrEdit, 0, 1, Qt::AlignLeft);
    auto* addressNote = new TFieldNote(*IPAdrEdit);
    addressRule->SayRefusalsIn(*addressNote);
    rows->addWidget(addressNote, 1, 1);
    rows->addWidget(labels_.last(), 2, 0);
    rows->addWidget(IPPortEdit, 2, 1, Qt::AlignLeft);
    AddNote(rows, 3, IPPortEdit);
    SecurityCBox = new QComboBox(panel);
    SecurityCBox->setObjectName("SecurityCBox");
    SecurityCBox->setToolTip(
        Translate("How this request reaches its device: as the TCP setup says, in the clear, or "
                  "over TLS with its own CA file or pinned certificate and client certificate"));
    labels_ << new QLabel(Translate("Security"), panel);
    rows->addWidget(labels_.last(), 4, 0);
    rows->addWidget(SecurityCBox, 4, 1);
    rows->addWidget(TlsFilesPanel = BuildTlsFilesPanel(panel), 5, 0, 1, 2);

    IpPopupMenu = BuildPresetMenu(
        this, {IPAdrEdit, IPAdrLabel}, [this] { IpOpenMenuClick(); },
        [this] { IpSaveConfigClick(); });
    return panel;
}

QWidget* TRequestForm::BuildTlsFilesPanel(QWidget* parent) {
    auto* panel = new QWidget(parent);
    panel->setObjectName("TlsFilesPanel");
    auto* rows = RowsLayout(panel);
    TlsCaEdit = PathEdit(rows, 0, Translate("CA file"), &TlsSettings::caFile);
    TlsCaEdit->setObjectName("TlsCaEdit");
    TlsPinEdit = PathEdit(rows, 1, Translate("Pinned certificate"), &TlsSettings::pinnedFile);
    TlsPinEdit->setObjectName("TlsPinEdit");
    TlsCertEdit = PathEdit(rows, 2, Translate("Client certificate"), &TlsSettings::certFile);
    TlsCertEdit->setObjectName("TlsCertEdit");
    TlsKeyEdit = PathEdit(rows, 3, Translate("Client key"), &TlsSettings::keyFile);
    TlsKeyEdit->setObjectName("TlsKeyEdit");
    return panel;
}

QLineEdit* TRequestForm::PathEdit(QGridLayout* rows, int row, const QString& label,
                                  std::string TlsSettings::*path) {
    QWidget* panel = rows->parentWidget();
    auto* field = new TPemFileField(label, panel);
    QLineEdit* edit = field->Edit;
    edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 32);
    labels_ << new QLabel(label, panel);
    rows->addWidget(labels_.last(), row, 0);
    rows->addWidget(field, row, 1);
    // Typed or picked with "...".
    connect(edit, &QLineEdit::textEdited, this,
            [this, path](const QString& text) { editor_.TlsFiles.*path = text.toStdString(); });
    return edit;
}

QWidget* TRequestForm::BuildBottomPanel() {
    auto* panel = new QWidget(this);
    panel->setObjectName("BottomPanel");
    auto* rows = RowsLayout(panel);
    SlaveAdrEdit = NumberEdit(editor_.SlaveAdrEdit);
    SlaveAdrEdit->setObjectName("SlaveAdrEdit");
    VarAdrEdit = NumberEdit(editor_.VarAdrEdit);
    VarAdrEdit->setObjectName("VarAdrEdit");
    VarAdrHint = new QLabel(panel);
    VarAdrHint->setObjectName("VarAdrHint");
    auto* addressRow = new QWidget(panel);
    auto* addressLayout = new QHBoxLayout(addressRow);
    addressLayout->setContentsMargins(0, 0, 0, 0);
    addressLayout->addWidget(VarAdrEdit);
    addressLayout->addWidget(VarAdrHint);
    VarLengthEdit = NumberEdit(editor_.VarLengthEdit);
    VarLengthEdit->setObjectName("VarLengthEdit");
    FunctionCBox = new QComboBox(panel);
    FunctionCBox->setObjectName("FunctionCBox");
    for (int position = 0; position < kFunctionCount; ++position)
        FunctionCBox->addItem(FunctionEditorItem(position));
    ValueEdit = NumberEdit(editor_.ValueEdit);
    ValueEdit->setObjectName("ValueEdit");
    BitCBox = new QCheckBox(Translate("Bit 0 / 1"), panel);
    BitCBox->setObjectName("BitCBox");
    SwapCBox = new QCheckBox(Translate("Byte swap"), panel);
    SwapCBox->setObjectName("SwapCBox");
    BuildParameterFields(panel);
    OkBtn = new QPushButton(Translate("Ok"), panel);
    OkBtn->setObjectName("OkBtn");
    // Enter is handled on its release like every other key of the dialog.
    OkBtn->setAutoDefault(false);

    // Each row with the number entry whose note goes under it.
    const struct {
        QString label;
        QWidget* field;
        QLineEdit* number;
    } fields[] = {
        {Translate("Slave adr"), SlaveAdrEdit, SlaveAdrEdit},
        {Translate("Var Address"), addressRow, VarAdrEdit},
        {Translate("Var Length"), VarLengthEdit, VarLengthEdit},
        {Translate("Function Code"), FunctionCBox, nullptr},
        {Translate("Value to write"), ValueEdit, ValueEdit},
        {Translate("Write as"), WriteAsCBox, nullptr},
        {Translate("Write address"), WriteAdrEdit, WriteAdrEdit},
        {Translate("AND mask"), AndMaskEdit, AndMaskEdit},
        {Translate("OR mask"), OrMaskEdit, OrMaskEdit},
        {Translate("Sub-function"), SubFunctionCBox, nullptr},
        {Translate("Read device id code"), DeviceIdCodeCBox, nullptr},
        {Translate("Object id"), ObjectIdEdit, ObjectIdEdit},
    };
    int row = 0;
    for (const auto& [label, field, number] : fields) {
        labels_ << new QLabel(label, panel);
        rows->addWidget(labels_.last(), row, 0);
        // The number fields keep their width; the lists take the whole row.
        const bool list = qobject_cast<QComboBox*>(field) != nullptr;
        rows->addWidget(field, row++, 1, list ? Qt::Alignment() : Qt::AlignLeft);
        if (number)
            AddNote(rows, row++, number);
    }
    rows->addWidget(BitCBox, row++, 1);
    rows->addWidget(SwapCBox, row++, 1);
    rows->addWidget(BroadcastCBox, row, 1);
    return panel;
}

QWidget* TRequestForm::BuildCheckPanel() {
    auto* panel = new QWidget(this);
    panel->setObjectName("CheckPanel");
    auto* rows = RowsLayout(panel);
    ExpectValuesEdit = new QPlainTextEdit(panel);
    ExpectValuesEdit->setObjectName("ExpectValuesEdit");
    ExpectValuesEdit->setTabChangesFocus(true);
    ExpectValuesEdit->setFixedHeight(ExpectValuesEdit->fontMetrics().lineSpacing() * 4);
    ExpectValuesEdit->setPlaceholderText(
        Translate("One per line: ROW FORMAT equals VALUE, within LOWEST HIGHEST or mask MASK "
                  "BITS"));
    ExpectValuesEdit->setToolTip(ExpectValuesEdit->placeholderText());
    ExpectExceptionEdit = new QLineEdit(panel);
    ExpectExceptionEdit->setObjectName("ExpectExceptionEdit");
    ExpectMaxMsEdit = new QLineEdit(panel);
    ExpectMaxMsEdit->setObjectName("ExpectMaxMsEdit");
    for (QLineEdit* edit : {ExpectExceptionEdit, ExpectMaxMsEdit}) {
        edit->setFixedWidth(kFieldWidth);
        edit->setAlignment(Qt::AlignRight);
    }
    VerifyWriteCBox = new QCheckBox(Translate("Verify after write"), panel);
    VerifyWriteCBox->setObjectName("VerifyWriteCBox");
    VerifyWriteCBox->setToolTip(
        Translate("Reads back what the write wrote; the check fails when it differs"));
    const std::pair<QString, QWidget*> fields[] = {
        {Translate("Expected values"), ExpectValuesEdit},
        {Translate("Expected exception"), ExpectExceptionEdit},
        {Translate("Max. response ms"), ExpectMaxMsEdit},
    };
    int row = 0;
    for (const auto& [label, field] : fields) {
        labels_ << new QLabel(label, panel);
        rows->addWidget(labels_.last(), row, 0, Qt::AlignTop);
        rows->addWidget(field, row++, 1,
                        field == ExpectValuesEdit ? Qt::Alignment() : Qt::AlignLeft);
        if (field != ExpectValuesEdit)
            AddNote(rows, row++, static_cast<QLineEdit*>(field));
    }
    rows->addWidget(VerifyWriteCBox, row, 1);
    panel->setVisible(false); // until the editor is given expectation rules
    return panel;
}

void TRequestForm::BuildParameterFields(QWidget* panel) {
    const std::pair<QLineEdit*&, TNumberField&> edits[] = {
        {WriteAdrEdit, editor_.WriteAdrEdit},
        {AndMaskEdit, editor_.AndMaskEdit},
        {OrMaskEdit, editor_.OrMaskEdit},
        {ObjectIdEdit, editor_.ObjectIdEdit},
    };
    for (const auto& [edit, field] : edits)
        edit = NumberEdit(field);
    WriteAdrEdit->setObjectName("WriteAdrEdit");
    AndMaskEdit->setObjectName("AndMaskEdit");
    OrMaskEdit->setObjectName("OrMaskEdit");
    ObjectIdEdit->setObjectName("ObjectIdEdit");
    WriteAsCBox = new QComboBox(panel);
    WriteAsCBox->setObjectName("WriteAsCBox");
    SubFunctionCBox = new QComboBox(panel);
    SubFunctionCBox->setObjectName("SubFunctionCBox");
    DeviceIdCodeCBox = new QComboBox(panel);
    DeviceIdCodeCBox->setObjectName("DeviceIdCodeCBox");
    BroadcastCBox = new QCheckBox(Translate("Broadcast"), panel);
    BroadcastCBox->setObjectName("BroadcastCBox");
}

QHBoxLayout* TRequestForm::BuildModelButtons() {
    auto* buttons = new QHBoxLayout();
    LoadBtn = new QPushButton(Translate("Load a model"), this);
    LoadBtn->setObjectName("LoadBtn");
    SaveModelBtn = new QPushButton(Translate("Save as model"), this);
    SaveModelBtn->setObjectName("SaveModelBtn");
    for (QPushButton* button : {LoadBtn, SaveModelBtn}) {
        button->setAutoDefault(false);
        button->setEnabled(false); // until the models are attached
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    return buttons;
}

TRequestForm::~TRequestForm() = default;

void TRequestForm::AttachModels(TRequestModels& models) {
    models_ = &models;
    modelForm_ = std::make_unique<TModelForm>(models, this);
    LoadBtn->setEnabled(true);
    SaveModelBtn->setEnabled(true);
}

void TRequestForm::LoadBtnClick() {
    if (modelForm_->exec() != QDialog::Accepted || !models_->LoadModel(editor_))
        return;
    ShowEditor();
}

void TRequestForm::SaveModelBtnClick() {
    bool ok = false;
    const QString name =
        QInputDialog::getText(this, Translate("Prompt"), Translate("Enter a model name"),
                              QLineEdit::Normal, QString(), &ok);
    if (!ok)
        return;
    if (const std::optional<QString> error = models_->SaveModel(editor_, name))
        QMessageBox::warning(this, windowTitle(), *error);
    else
        QMessageBox::information(this, windowTitle(), Translate("Model saved."));
}

QLineEdit* TRequestForm::NumberEdit(TNumberField& field) {
    auto* edit = new QLineEdit(this);
    edit->setFixedWidth(kFieldWidth);
    edit->setAlignment(Qt::AlignRight);
    // The text stays as typed: a number outside the range is refused by "Ok", never cut; the
    // note under the field says so meanwhile.
    connect(edit, &QLineEdit::textEdited, this, [this, &field](const QString& text) {
        field.SetText(text);
        ShowNotes();
    });
    return edit;
}

void TRequestForm::AlignLabels() {
    // The panels lay out apart; one label width keeps their fields in one column.
    int width = 0;
    for (QLabel* label : labels_)
        width = std::max(width, label->sizeHint().width());
    for (QLabel* label : labels_)
        label->setMinimumWidth(width);
}

void TRequestForm::ConnectFields() {
    connect(NameEdit, &QLineEdit::textEdited, this,
            [this](const QString& text) { editor_.NameEdit = text; });
    connect(IPAdrEdit, &QLineEdit::textEdited, this,
            [this](const QString& text) { editor_.IPAdrEdit.SetText(text); });
    // After the field took the text (NumberEdit connected first).
    connect(VarAdrEdit, &QLineEdit::textEdited, this,
            [this] { VarAdrHint->setText(editor_.AddressHint()); });
    connect(FunctionCBox, &QComboBox::activated, this,
            [this](int position) { FunctionCBoxChange(position); });
    connect(SecurityCBox, &QComboBox::activated, this, [this](int index) {
        if (const std::optional<DeviceSecurity> security =
                Picked(TRequestEditor::SecurityItems(), index))
            editor_.SelectSecurity(*security);
        ShowEditor();
    });
    connect(BitCBox, &QCheckBox::toggled, this,
            [this](bool checked) { editor_.BitCBox.checked = checked; });
    // Only the user's click, not the program showing a state, replaces a kept value.
    connect(BitCBox, &QCheckBox::clicked, this, [this] {
        editor_.BitCBox.touched = true;
        ShowNotes();
    });
    connect(SwapCBox, &QCheckBox::toggled, this,
            [this](bool checked) { editor_.SwapCBox.checked = checked; });
    ConnectParameterFields();
    ConnectCheckFields();
    connect(OkBtn, &QPushButton::clicked, this, [this] { OkBtnClick(); });
    connect(LoadBtn, &QPushButton::clicked, this, [this] { LoadBtnClick(); });
    connect(SaveModelBtn, &QPushButton::clicked, this, [this] { SaveModelBtnClick(); });
}

void TRequestForm::ShowConnection() {
    ShowList(SecurityCBox, TRequestEditor::SecurityItems(), editor_.SecurityCBox);
    const TlsSettings& files = editor_.TlsFiles;
    TlsCaEdit->setText(QString::fromStdString(files.caFile));
    TlsPinEdit->setText(QString::fromStdString(files.pinnedFile));
    TlsCertEdit->setText(QString::fromStdString(files.certFile));
    TlsKeyEdit->setText(QString::fromStdString(files.keyFile));
    TlsFilesPanel->setVisible(editor_.SecurityCBox.value == DeviceSecurity::Tls);
}

void TRequestForm::ConnectionRefused(const TConnectionRefusal& refusal) {
    using Field = TConnectionRefusal::Field;
    const std::map<Field, QWidget*> fields{{Field::Security, SecurityCBox},
                                           {Field::CaFile, TlsCaEdit},
                                           {Field::PinnedFile, TlsPinEdit},
                                           {Field::CertFile, TlsCertEdit},
                                           {Field::KeyFile, TlsKeyEdit}};
    ShowRefusal(refusal.text, fields.at(refusal.field));
}

void TRequestForm::ConnectCheckFields() {
    connect(ExpectValuesEdit, &QPlainTextEdit::textChanged, this,
            [this] { editor_.Expectations.values = ExpectValuesEdit->toPlainText(); });
    connect(ExpectExceptionEdit, &QLineEdit::textEdited, this, [this](const QString& text) {
        editor_.Expectations.exceptionCode = text;
        ShowNotes();
    });
    connect(ExpectMaxMsEdit, &QLineEdit::textEdited, this, [this](const QString& text) {
        editor_.Expectations.maxResponseMs = text;
        ShowNotes();
    });
    connect(VerifyWriteCBox, &QCheckBox::clicked, this, [this](bool checked) {
        editor_.Expectations.verifyWrite = checked;
        VerifyWriteCBox->setEnabled(editor_.VerifyWriteEnabled());
    });
}

void TRequestForm::ConnectParameterFields() {
    connect(WriteAsCBox, &QComboBox::activated, this, [this](int index) {
        if (const std::optional<QString> writeAs = Picked(editor_.WriteAsItems(), index))
            editor_.SelectWriteAs(*writeAs);
        ShowEditor();
    });
    connect(SubFunctionCBox, &QComboBox::activated, this, [this](int index) {
        if (const std::optional<qint64> sub = Picked(TRequestEditor::SubFunctionItems(), index))
            editor_.SelectSubFunction(*sub);
        ShowEditor();
    });
    connect(DeviceIdCodeCBox, &QComboBox::activated, this, [this](int index) {
        if (const std::optional<qint64> code = Picked(TRequestEditor::DeviceIdCodeItems(), index))
            editor_.SelectDeviceIdCode(*code);
    });
    connect(BroadcastCBox, &QCheckBox::toggled, this,
            [this](bool checked) { editor_.BroadcastCBox.checked = checked; });
}

std::array<std::pair<QLineEdit*, const TNumberField*>, 9> TRequestForm::NumberEdits() const {
    return {{
        {IPPortEdit, &editor_.IPPortEdit},
        {SlaveAdrEdit, &editor_.SlaveAdrEdit},
        {VarAdrEdit, &editor_.VarAdrEdit},
        {VarLengthEdit, &editor_.VarLengthEdit},
        {ValueEdit, &editor_.ValueEdit},
        {WriteAdrEdit, &editor_.WriteAdrEdit},
        {AndMaskEdit, &editor_.AndMaskEdit},
        {OrMaskEdit, &editor_.OrMaskEdit},
        {ObjectIdEdit, &editor_.ObjectIdEdit},
    }};
}

QLineEdit* TRequestForm::NumberEditOf(const TNumberField* field) const {
    for (const auto& [edit, shown] : NumberEdits()) {
        if (shown == field)
            return edit;
    }
    return nullptr;
}

void TRequestForm::ShowEditor() {
    NameEdit->setText(editor_.NameEdit);
    IPAdrEdit->setText(editor_.IPAdrEdit.Text());
    ShowConnection();
    for (const auto& [edit, field] : NumberEdits()) {
        edit->setText(field->Text());
        edit->setEnabled(field->Enabled());
        ShowRange(edit, *field);
    }
    FunctionCBox->setCurrentIndex(editor_.FunctionIndex());
    VarAdrHint->setText(editor_.AddressHint());
    BitCBox->setChecked(editor_.BitCBox.checked);
    BitCBox->setEnabled(editor_.BitCBox.enabled);
    SwapCBox->setChecked(editor_.SwapCBox.checked);
    SwapCBox->setEnabled(editor_.SwapCBox.enabled);
    if (const std::optional<QString> range = editor_.WriteRangeText()) {
        ValueEdit->setToolTip(*range);
        ValueEdit->setPlaceholderText(*range);
    }
    ShowList(WriteAsCBox, editor_.WriteAsItems(), editor_.WriteAsCBox);
    ShowList(SubFunctionCBox, TRequestEditor::SubFunctionItems(), editor_.SubFunctionCBox);
    ShowList(DeviceIdCodeCBox, TRequestEditor::DeviceIdCodeItems(), editor_.DeviceIdCodeCBox);
    BroadcastCBox->setChecked(editor_.BroadcastCBox.checked);
    BroadcastCBox->setEnabled(editor_.BroadcastCBox.enabled);
    const TExpectationFields& expected = editor_.Expectations;
    // Only a changed text is set: setting it moves the cursor and sends textChanged.
    if (ExpectValuesEdit->toPlainText() != expected.values)
        ExpectValuesEdit->setPlainText(expected.values);
    ExpectExceptionEdit->setText(expected.exceptionCode);
    ExpectMaxMsEdit->setText(expected.maxResponseMs);
    VerifyWriteCBox->setChecked(expected.verifyWrite);
    VerifyWriteCBox->setEnabled(editor_.VerifyWriteEnabled());
    ShowNotes();
}

void TRequestForm::ShowNotes() {
    for (const auto& [edit, field] : NumberEdits())
        notes_.at(edit)->Say(editor_.NumberFieldRefusal(*field));
    using Field = TExpectationRefusal::Field;
    notes_.at(ExpectExceptionEdit)->Say(editor_.ExpectedNumberRefusal(Field::ExceptionCode));
    notes_.at(ExpectMaxMsEdit)->Say(editor_.ExpectedNumberRefusal(Field::MaxResponseMs));
}

void TRequestForm::Execute() {
    ShowEditor();
    IpPanel->setVisible(editor_.IpPanelVisible());
    CheckPanel->setVisible(editor_.EditsExpectations());
    FitToScreen();
    const TExpectationRules& rules = editor_.ExpectationRules();
    const std::pair<QLineEdit*, FieldRange> numbers[] = {
        {ExpectExceptionEdit, rules.exceptionCodeRange},
        {ExpectMaxMsEdit, rules.maxResponseMsRange},
    };
    for (const auto& [edit, range] : numbers) {
        edit->setToolTip(Translate("Empty, or from %1 to %2").arg(range.min).arg(range.max));
        edit->setPlaceholderText(Translate("From %1 to %2").arg(range.min).arg(range.max));
    }
    pressedKey_ = 0;
    NameEdit->setFocus();
    exec();
}

void TRequestForm::FunctionCBoxChange(int position) {
    editor_.SelectFunction(position);
    ShowEditor();
}

void TRequestForm::ShowRange(QLineEdit* edit, const TNumberField& field) {
    const QString range = Translate("From %1 to %2").arg(field.Minimum()).arg(field.Maximum());
    edit->setToolTip(range);
    edit->setPlaceholderText(range);
}

void TRequestForm::OkBtnClick() {
    if (!editor_.Confirm()) {
        if (editor_.NeedsFunction()) {
            FunctionCBox->setFocus();
        } else if (editor_.NeedsIpAddress()) {
            QMessageBox::warning(this, windowTitle(), IpAddressRefusal(editor_.IPAdrEdit.Text()));
            PanelsArea->ensureWidgetVisible(IPAdrEdit);
            IPAdrEdit->setFocus();
            IPAdrEdit->selectAll();
        } else if (const std::optional<TNumberRefusal> refusal = editor_.NumberRefusal()) {
            QLineEdit* edit = NumberEditOf(refusal->field);
            ShowRefusal(refusal->text, edit);
            edit->selectAll();
        } else if (const std::optional<QString> parameter = editor_.ParameterRefusal()) {
            ShowRefusal(*parameter, editor_.SubFunctionCBox.enabled
                                        ? static_cast<QWidget*>(SubFunctionCBox)
                                        : DeviceIdCodeCBox);
        } else if (const std::optional<TConnectionRefusal> connection =
                       editor_.ConnectionRefusal()) {
            ConnectionRefused(*connection);
        } else if (const std::optional<TExpectationRefusal> expected =
                       editor_.ExpectationRefusal()) {
            ShowExpectationRefusal(*expected);
        }
        return;
    }
    ShowEditor();
    done(editor_.ModalResult());
}

void TRequestForm::ShowExpectationRefusal(const TExpectationRefusal& refusal) {
    using Field = TExpectationRefusal::Field;
    switch (refusal.field) {
    case Field::Values:
        return ShowRefusal(refusal.text, ExpectValuesEdit);
    case Field::ExceptionCode:
        ShowRefusal(refusal.text, ExpectExceptionEdit);
        return ExpectExceptionEdit->selectAll();
    case Field::MaxResponseMs:
        ShowRefusal(refusal.text, ExpectMaxMsEdit);
        return ExpectMaxMsEdit->selectAll();
    case Field::VerifyWrite:
        return ShowRefusal(refusal.text, VerifyWriteCBox);
    }
}

void TRequestForm::ShowRefusal(const QString& text, QWidget* field) {
    QMessageBox::warning(this, windowTitle(), text);
    PanelsArea->ensureWidgetVisible(field);
    field->setFocus();
}

void TRequestForm::reject() {
    editor_.Cancel();
    ShowEditor();
    QDialog::done(editor_.ModalResult());
}

bool TRequestForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (!IsEnter(key->key()) && key->key() != Qt::Key_Escape)
        return QDialog::eventFilter(watched, event);
    // Enter starts the next expected value; Ctrl+Enter confirms from there.
    if (watched == ExpectValuesEdit && IsEnter(key->key()) &&
        !(key->modifiers() & Qt::ControlModifier))
        return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        if (!key->isAutoRepeat())
            pressedKey_ = key->key();
        return true;
    }
    // Only a key pressed in this dialog: the release of the Enter that picked an item of the
    // function list, or that opened the dialog, is not a confirmation.
    if (key->isAutoRepeat() || key->key() != pressedKey_)
        return true;
    pressedKey_ = 0;
    if (IsEnter(key->key()))
        OkBtnClick();
    else
        reject();
    return true;
}

void TRequestForm::IpOpenMenuClick() {
    const QString path = ChoosePresetFile(this, false);
    if (path.isEmpty())
        return;
    try {
        LoadConnectionPreset(path, editor_);
    } catch (const PresetConversionError& error) {
        QMessageBox::critical(this, windowTitle(), QString::fromStdString(error.what()));
    }
    ShowEditor();
}

void TRequestForm::IpSaveConfigClick() {
    const QString path = ChoosePresetFile(this, true);
    if (path.isEmpty())
        return;
    try {
        SaveConnectionPreset(path, editor_);
    } catch (const IniFileError&) {
        QMessageBox::critical(this, windowTitle(), Translate("Cannot write the file %1").arg(path));
    }
}
