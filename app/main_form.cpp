#include "app/main_form.h"

#include "app/images_form.h"
#include "app/translation.h"
#include "requests/request_form.h"
#include "requests/request_grid_form.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

constexpr int kMinimumWidth = 600;
constexpr QSize kClientSize(708, 598);
constexpr int kRequestAreaMinimumHeight = 180;
constexpr int kResultAreaMinimumHeight = 50;

QPushButton* Button(const QString& caption, const char* name, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

} // namespace

TMainForm::TMainForm() {
    setObjectName("MainForm");
    setWindowTitle(Translate("Corvanel"));
    setMinimumWidth(kMinimumWidth);
    resize(kClientSize);

    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    MainTabControl = new QTabBar(page);
    MainTabControl->setObjectName("MainTabControl");
    MainTabControl->setExpanding(false);
    for (const QString& tab :
         {Translate("Modbus IP"), Translate("Modbus Serial"), Translate("About")}) {
        const int index = MainTabControl->addTab(tab);
        MainTabControl->setTabIcon(index, TabIcon(index, devicePixelRatioF()));
    }
    layout->addWidget(MainTabControl);
    layout->addWidget(BuildToolRow());
    NetscapeSplitter = new QSplitter(Qt::Vertical, page);
    NetscapeSplitter->setObjectName("NetscapeSplitter");
    NetscapeSplitter->setChildrenCollapsible(false);
    NetscapeSplitter->addWidget(BuildRequestArea());
    NetscapeSplitter->addWidget(BuildResultArea());
    NetscapeSplitter->setStretchFactor(0, 1);
    NetscapeSplitter->setStretchFactor(1, 1);
    layout->addWidget(NetscapeSplitter, 1);
    setCentralWidget(page);

    StatusText = new QLabel(Translate("Welcome..."), this);
    StatusText->setObjectName("StatusBar");
    statusBar()->addWidget(StatusText, 1);

    CopyCaptionsToHints();
    Database.SetAfterScroll([this] { DatabaseAfterScroll(); });
    Database.Open();
}

TMainForm::~TMainForm() {
    Database.SetAfterScroll({});
}

QWidget* TMainForm::BuildToolRow() {
    auto* row = new QWidget(this);
    ToolRowLayout = new QHBoxLayout(row);
    ToolRowLayout->setContentsMargins(0, 0, 0, 0);
    ToolRowLayout->addStretch(1);
    Logo = new QLabel(row);
    Logo->setObjectName("Logo");
    Logo->setPixmap(LogoPicture(devicePixelRatioF()));
    Logo->setToolTip(Translate("www"));
    ToolRowLayout->addWidget(Logo);
    return row;
}

QWidget* TMainForm::BuildRequestArea() {
    ReqTabControl = new QTabWidget(this);
    ReqTabControl->setObjectName("ReqTabControl");
    REQPanel = new QWidget(ReqTabControl);
    REQPanel->setObjectName("REQPanel");
    REQPanel->setMinimumHeight(kRequestAreaMinimumHeight);
    auto* layout = new QVBoxLayout(REQPanel);
    layout->addWidget(BuildRequestTopPanel());
    RequestDBGrid = new TRequestGrid(gridModel_, REQPanel);
    layout->addWidget(RequestDBGrid, 1);
    RequestBottomLayout = new QHBoxLayout();
    layout->addLayout(RequestBottomLayout);
    ReqTabControl->addTab(REQPanel, Translate("Request"));
    return ReqTabControl;
}

QWidget* TMainForm::BuildRequestTopPanel() {
    auto* panel = new QWidget(REQPanel);
    panel->setObjectName("RequestTopPanel");
    RequestTopLayout = new QHBoxLayout(panel);
    RequestTopLayout->setContentsMargins(0, 0, 0, 0);
    AddBtn = Button(Translate("Add"), "AddBtn", panel);
    AddBtn->installEventFilter(this);
    DelBtn = Button(Translate("Delete"), "DelBtn", panel);
    ClearBtn = Button(Translate("Clear all"), "ClearBtn", panel);
    OrderUpBtn = Button(QString(), "OrderUpBtn", panel);
    OrderUpBtn->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    OrderUpBtn->setToolTip(Translate("Move request up"));
    OrderDownBtn = Button(QString(), "OrderDownBtn", panel);
    OrderDownBtn->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    OrderDownBtn->setToolTip(Translate("Move request down"));
    for (QPushButton* button : {AddBtn, DelBtn, ClearBtn, OrderUpBtn, OrderDownBtn})
        RequestTopLayout->addWidget(button);
    RequestTopLayout->addStretch(1);
    return panel;
}

QWidget* TMainForm::BuildResultArea() {
    ResTabControl = new QTabWidget(this);
    ResTabControl->setObjectName("ResTabControl");
    ResPanel = new QWidget(ResTabControl);
    ResPanel->setObjectName("ResPanel");
    ResPanel->setMinimumHeight(kResultAreaMinimumHeight);
    ResPanelLayout = new QVBoxLayout(ResPanel);
    ResTabControl->addTab(ResPanel, Translate("Result"));
    return ResTabControl;
}

void TMainForm::CopyCaptionsToHints() {
    // The caption of "Add" has two more lines that tell what the other mouse buttons do; on
    // the button face they would make it wider than the window, so only its hint shows them.
    AddBtn->setToolTip(
        QStringList{Translate("Add"), Translate("Right-click to duplicate request"),
                    Translate("Middle-click to duplicate request automatically and to increment "
                              "slave address")}
            .join('\n'));
    for (QPushButton* button : {DelBtn, ClearBtn})
        button->setToolTip(button->text());
}

void TMainForm::AttachRequestForm(TRequestForm& requestForm) {
    TRequestListUi& ui = *this;
    listEditor_ = std::make_unique<TRequestListEditor>(Database, requestForm.Editor(), ui,
                                                       [this] { return ActiveTransport(); });
    ConnectRequestList();
}

void TMainForm::ConnectRequestList() {
    connect(AddBtn, &QPushButton::clicked, this, [this] { listEditor_->Add(); });
    connect(DelBtn, &QPushButton::clicked, this, [this] { listEditor_->Delete(); });
    connect(ClearBtn, &QPushButton::clicked, this, [this] { listEditor_->ClearAll(); });
    connect(OrderUpBtn, &QPushButton::clicked, this, [this] { listEditor_->MoveUp(); });
    connect(OrderDownBtn, &QPushButton::clicked, this, [this] { listEditor_->MoveDown(); });
    RequestDBGrid->onDoubleClick = [this] { listEditor_->Change(); };
    RequestDBGrid->onDeleteKey = [this] { listEditor_->DeleteAsked(); };
    RequestDBGrid->onRowChosen = [this](int row) {
        if (row != Database.CurrentIndex())
            Database.MoveTo(row);
    };
}

TransportKind TMainForm::ActiveTransport() const {
    switch (MainTabControl->currentIndex()) {
    case 1:
        return TransportKind::Serial;
    case 2:
        return TransportKind::About;
    default:
        return TransportKind::Tcp;
    }
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == AddBtn && event->type() == QEvent::MouseButtonPress && listEditor_)
        return AddBtnMouseDown(static_cast<QMouseEvent*>(event)->button());
    return QMainWindow::eventFilter(watched, event);
}

bool TMainForm::AddBtnMouseDown(Qt::MouseButton button) {
    if (button != Qt::RightButton && button != Qt::MiddleButton)
        return false; // the left button clicks
    if (AddBtn->isEnabled())
        listEditor_->Duplicate(button == Qt::MiddleButton);
    return true;
}

void TMainForm::DatabaseAfterScroll() {
    RequestDBGrid->ShowCurrentRecord(Database.CurrentIndex());
}

bool TMainForm::ConfirmDeleteRecord() {
    return QMessageBox::question(this, windowTitle(), Translate("Delete record?"),
                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void TMainForm::RequestListChanged() {
    gridModel_.Refresh();
    RequestDBGrid->ShowCurrentRecord(Database.CurrentIndex());
}

void TMainForm::FitGridColumns() {
    RequestDBGrid->FitGridColumns();
}

void TMainForm::RefreshResultTable() {
    // The result table of the current request comes with the result grid in `ResPanel`.
}

void TMainForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    RequestDBGrid->FitGridColumns();
}

void TMainForm::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    RequestDBGrid->FitGridColumns();
}
