#include "results/line_monitor_form.h"

#include "platform/atomic_file.h"
#include "platform/line_listener.h"
#include "platform/push_button_form.h"
#include "platform/serial_choices_form.h"
#include "platform/serial_port_names.h"
#include "platform/translation.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QSize kWindowSize(960, 600);

QTableView* TableView(QAbstractItemModel& model, const char* name, QWidget* parent) {
    auto* view = new QTableView(parent);
    view->setObjectName(name);
    view->setModel(&model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->verticalHeader()->hide();
    // Rows of one height need no measuring, so a batch of thousands inserts at once.
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 6);
    view->horizontalHeader()->setStretchLastSection(true);
    return view;
}

// Number columns as wide as their titles: the rows are not measured as they come.
void FitHeaders(QTableView& view) {
    constexpr int kPadding = 24;
    for (int column = 0; column < view.model()->columnCount(); ++column)
        view.setColumnWidth(column,
                            view.fontMetrics().horizontalAdvance(
                                view.model()->headerData(column, Qt::Horizontal).toString()) +
                                kPadding);
}

void AddLabelled(QHBoxLayout* row, const QString& label, QWidget* field) {
    auto* text = new QLabel(label, field->parentWidget());
    text->setBuddy(field);
    row->addWidget(text);
    row->addWidget(field);
}

} // namespace

TLineMonitorForm::TLineMonitorForm(const SerialSettings& settings,
                                   TLineMonitor::MasterPort masterPort, QWidget* parent)
    : QWidget(parent, Qt::Window), monitor_(std::move(masterPort)), settings_(settings) {
    setObjectName("LineMonitorForm");
    setWindowTitle(Translate("Monitor"));
    listPorts = [] { return SystemSerialPortNames(); };
    chooseCsvPath = [this] {
        return QFileDialog::getSaveFileName(this, Translate("Save as"), QString(),
                                            Translate("CSV files (*.csv);;All files (*)"));
    };
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(BuildLineRow(settings));
    layout->addWidget(BuildFilterRow());
    auto* splitter = new QSplitter(Qt::Vertical, this);
    ExchangeView = TableView(monitor_.Table(), "ExchangeView", splitter);
    SummaryView = TableView(monitor_.Summary(), "SummaryView", splitter);
    splitter->addWidget(ExchangeView);
    splitter->addWidget(SummaryView);
    splitter->setStretchFactor(0, 4);
    splitter->setStretchFactor(1, 1);
    layout->addWidget(splitter, 1);
    CountsText = new QLabel(this);
    CountsText->setObjectName("CountsText");
    StatusText = new QLabel(this);
    StatusText->setObjectName("StatusText");
    StatusText->setWordWrap(true);
    layout->addWidget(CountsText);
    layout->addWidget(StatusText);

    monitor_.changed = [this] {
        FillFilter(SlaveFilterCombo, monitor_.Slaves());
        FillFilter(FunctionFilterCombo, monitor_.Functions());
        ShowCounts();
    };
    monitor_.ended = [this](const QString& problem) {
        StatusText->setText(problem.isEmpty() ? Translate("Stopped.")
                                              : Translate("Stopped: %1").arg(problem));
        ShowState();
    };
    connect(&monitor_.Table(), &QAbstractItemModel::rowsInserted, this,
            [this] { FollowNewRows(); });
    FitHeaders(*ExchangeView);
    FitHeaders(*SummaryView);
    ExchangeView->setColumnWidth(
        TMonitorTable::Time, fontMetrics().horizontalAdvance(QStringLiteral("00:00:00.0000000")));
    ExchangeView->setColumnWidth(TMonitorTable::Values,
                                 fontMetrics().horizontalAdvance(QString(28, u'0')));
    ShowState();
    ShowCounts();
    resize(kWindowSize);
}

QWidget* TLineMonitorForm::BuildLineRow(const SerialSettings& settings) {
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    PortCombo = new QComboBox(row);
    PortCombo->setObjectName("PortCombo");
    // Ports the system does not list (a pty, a serial device server) are typed in.
    PortCombo->setEditable(true);
    PortCombo->setInsertPolicy(QComboBox::NoInsert);
    PortCombo->setMinimumContentsLength(14);
    PortCombo->setCurrentText(QString::fromStdString(settings.Port));
    BaudRateCombo = new QComboBox(row);
    BaudRateCombo->setObjectName("BaudRateCombo");
    for (const int rate : ListenedRates())
        BaudRateCombo->addItem(QString::number(rate), rate);
    const int current = BaudRateCombo->findData(BaudRateValue(settings));
    BaudRateCombo->setCurrentIndex(current >= 0 ? current : BaudRateCombo->findData(9600));
    DataBitsCombo = SerialChoiceCombo(DataBitsTexts(), settings.DataBits, this);
    DataBitsCombo->setObjectName("DataBitsCombo");
    StopBitsCombo = SerialChoiceCombo(StopBitsTexts(), settings.StopBits, this);
    StopBitsCombo->setObjectName("StopBitsCombo");
    ParityCombo = SerialChoiceCombo(ParityTexts(), settings.Parity, this);
    ParityCombo->setObjectName("ParityCombo");
    AddLabelled(layout, Translate("Port"), PortCombo);
    AddLabelled(layout, Translate("Baud rate"), BaudRateCombo);
    AddLabelled(layout, Translate("Data bits"), DataBitsCombo);
    AddLabelled(layout, Translate("Stop bits"), StopBitsCombo);
    AddLabelled(layout, Translate("Parity"), ParityCombo);
    layout->addStretch(1);
    StartBtn = NamedButton(Translate("Start"), "StartBtn", row);
    StopBtn = NamedButton(Translate("Stop"), "StopBtn", row);
    PauseBtn = NamedButton(Translate("Pause"), "PauseBtn", row);
    PauseBtn->setCheckable(true);
    SaveCsvBtn = NamedButton(Translate("Save as..."), "SaveCsvBtn", row);
    for (QWidget* button : {StartBtn, StopBtn, PauseBtn, SaveCsvBtn})
        layout->addWidget(button);
    connect(StartBtn, &QPushButton::clicked, this, [this] { StartBtnClick(); });
    connect(StopBtn, &QPushButton::clicked, this, [this] {
        monitor_.Stop();
        StopBtn->setEnabled(false);
    });
    connect(PauseBtn, &QPushButton::toggled, this, [this](bool paused) {
        monitor_.SetPaused(paused);
        ShowCounts();
    });
    connect(SaveCsvBtn, &QPushButton::clicked, this, [this] { SaveCsv(); });
    return row;
}

QWidget* TLineMonitorForm::BuildFilterRow() {
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    SlaveFilterCombo = new QComboBox(row);
    SlaveFilterCombo->setObjectName("SlaveFilterCombo");
    FunctionFilterCombo = new QComboBox(row);
    FunctionFilterCombo->setObjectName("FunctionFilterCombo");
    for (QComboBox* combo : {SlaveFilterCombo, FunctionFilterCombo}) {
        combo->addItem(Translate("All"));
        combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        connect(combo, &QComboBox::currentIndexChanged, this, [this] { FilterChanged(); });
    }
    FormatCombo = new QComboBox(row);
    FormatCombo->setObjectName("FormatCombo");
    for (const WriteFormat format : AllWriteFormats())
        FormatCombo->addItem(WriteFormatName(format));
    connect(FormatCombo, &QComboBox::currentIndexChanged, this, [this](int index) {
        monitor_.SetValueFormat(AllWriteFormats()[static_cast<std::size_t>(index)]);
    });
    AddLabelled(layout, Translate("Slave"), SlaveFilterCombo);
    AddLabelled(layout, Translate("Function"), FunctionFilterCombo);
    AddLabelled(layout, Translate("Values as"), FormatCombo);
    layout->addStretch(1);
    return row;
}

void TLineMonitorForm::ShowWindow() {
    show();
    raise();
    activateWindow();
}

void TLineMonitorForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Adapters come and go between two openings.
    const QString typed = PortCombo->currentText();
    PortCombo->clear();
    PortCombo->addItems(PortChoices(listPorts(), typed));
    PortCombo->setCurrentText(typed);
}

// A window closed while listening stops listening: nothing runs unseen.
void TLineMonitorForm::closeEvent(QCloseEvent* event) {
    monitor_.Stop();
    QWidget::closeEvent(event);
}

SerialSettings TLineMonitorForm::Settings() const {
    SerialSettings chosen = settings_;
    chosen.Port = PortCombo->currentText().trimmed().toStdString();
    // Every rate offered is taken as a number, also those the list of rates has no entry for.
    chosen.BaudRate = brCustom;
    chosen.CustomBaudRate = BaudRateCombo->currentData().toInt();
    chosen.DataBits = static_cast<TDataBits>(DataBitsCombo->currentIndex());
    chosen.StopBits = static_cast<TStopBits>(StopBitsCombo->currentIndex());
    chosen.Parity = static_cast<TParityBits>(ParityCombo->currentIndex());
    return chosen;
}

void TLineMonitorForm::StartBtnClick() {
    const SerialSettings settings = Settings();
    if (const std::optional<QString> refusal = monitor_.Start(settings)) {
        StatusText->setText(*refusal);
        return;
    }
    PauseBtn->setChecked(false);
    for (QComboBox* combo : {SlaveFilterCombo, FunctionFilterCombo}) {
        const QSignalBlocker quiet(combo);
        while (combo->count() > 1)
            combo->removeItem(1);
    }
    monitor_.SetFilters(std::nullopt, std::nullopt);
    StatusText->setText(Translate("Listening on %1 at %2 baud.")
                            .arg(QString::fromStdString(settings.Port))
                            .arg(settings.CustomBaudRate));
    ShowState();
    ShowCounts();
}

void TLineMonitorForm::ShowState() {
    const bool listening = monitor_.Listening();
    StartBtn->setEnabled(!listening);
    StopBtn->setEnabled(listening);
    for (QWidget* field : std::initializer_list<QWidget*>{PortCombo, BaudRateCombo, DataBitsCombo,
                                                          StopBitsCombo, ParityCombo})
        field->setEnabled(!listening);
}

void TLineMonitorForm::ShowCounts() {
    const LineFaults& faults = monitor_.Faults();
    QString text = Translate("%1 exchanges; CRC errors %2, cut frames %3, noise bytes %4, "
                             "answers without request %5")
                       .arg(monitor_.ExchangeCount())
                       .arg(faults.crcErrors)
                       .arg(faults.cutFrames)
                       .arg(faults.noiseBytes)
                       .arg(faults.answersWithoutRequest);
    if (monitor_.Paused())
        text += u' ' + Translate("(paused: %1 not shown yet)").arg(monitor_.HeldCount());
    CountsText->setText(text);
}

// New slaves and functions join the filter lists; the choice stays.
void TLineMonitorForm::FillFilter(QComboBox* combo, const std::set<int>& seen) {
    if (static_cast<std::size_t>(combo->count() - 1) == seen.size())
        return;
    const QSignalBlocker quiet(combo);
    const QVariant chosen = combo->currentData();
    while (combo->count() > 1)
        combo->removeItem(1);
    for (const int value : seen)
        combo->addItem(QString::number(value), value);
    combo->setCurrentIndex(std::max(0, combo->findData(chosen)));
}

void TLineMonitorForm::FilterChanged() {
    const auto chosen = [](const QComboBox* combo) -> std::optional<int> {
        const QVariant value = combo->currentData();
        return value.isValid() ? std::optional(value.toInt()) : std::nullopt;
    };
    monitor_.SetFilters(chosen(SlaveFilterCombo), chosen(FunctionFilterCombo));
}

// The table follows the newest row while it is scrolled to the bottom.
void TLineMonitorForm::FollowNewRows() {
    const QScrollBar* bar = ExchangeView->verticalScrollBar();
    if (bar->value() >= bar->maximum() - ExchangeView->verticalHeader()->defaultSectionSize())
        ExchangeView->scrollToBottom();
}

void TLineMonitorForm::SaveCsv() {
    const QString path = chooseCsvPath();
    if (path.isEmpty())
        return;
    try {
        WriteFileAtomically(path, monitor_.CsvText());
        StatusText->setText(Translate("Saved to %1.").arg(path));
    } catch (const AtomicFileError& error) {
        StatusText->setText(Translate("The table could not be saved to %1: %2")
                                .arg(path, QString::fromLocal8Bit(error.what())));
    }
}
