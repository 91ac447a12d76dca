#pragma once

#include "execution/transport_kind.h"
#include "requests/request_grid_model.h"
#include "requests/request_list_editor.h"
#include "requests/request_table.h"

#include <QMainWindow>
#include <memory>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QSplitter;
class QTabBar;
class QTabWidget;
class QVBoxLayout;
class TRequestForm;
class TRequestGrid;

// `TMainForm`: the tab bar that chooses the transport, the request list with its buttons, the
// result area and the status bar. It forwards events to the controllers and shows their state.
class TMainForm : public QMainWindow, private TRequestListUi {
public:
    TMainForm();
    ~TMainForm() override;

    // The request editor is created after the main window; list editing needs it.
    void AttachRequestForm(TRequestForm& requestForm);

    TransportKind ActiveTransport() const;

    TRequestTable Database;

    QTabBar* MainTabControl = nullptr;
    QLabel* Logo = nullptr;
    QTabWidget* ReqTabControl = nullptr;
    QWidget* REQPanel = nullptr;
    QPushButton* AddBtn = nullptr;
    QPushButton* DelBtn = nullptr;
    QPushButton* ClearBtn = nullptr;
    QPushButton* OrderUpBtn = nullptr;
    QPushButton* OrderDownBtn = nullptr;
    TRequestGrid* RequestDBGrid = nullptr;
    QSplitter* NetscapeSplitter = nullptr;
    QTabWidget* ResTabControl = nullptr;
    QWidget* ResPanel = nullptr;
    QLabel* StatusText = nullptr;

    // Places the later parts of the window fill: the setup, scan and transfer buttons left of
    // the logo; "Load" and "Save" after the list buttons; the request buttons, the tracker and
    // debug boxes and "Export Result" below the grid; the result grid in `ResPanel`.
    QHBoxLayout* ToolRowLayout = nullptr;
    QHBoxLayout* RequestTopLayout = nullptr;
    QHBoxLayout* RequestBottomLayout = nullptr;
    QVBoxLayout* ResPanelLayout = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* BuildToolRow();
    QWidget* BuildRequestArea();
    QWidget* BuildRequestTopPanel();
    QWidget* BuildResultArea();
    void ConnectRequestList();
    void CopyCaptionsToHints();

    // `AddBtnMouseDown`: the right and middle buttons duplicate the current request.
    bool AddBtnMouseDown(Qt::MouseButton button);
    void DatabaseAfterScroll();

    bool ConfirmDeleteRecord() override;
    void RequestListChanged() override;
    void FitGridColumns() override;
    void RefreshResultTable() override;

    TRequestGridModel gridModel_{Database};
    std::unique_ptr<TRequestListEditor> listEditor_;
};
